/*
 * Connects the data module to the main window through a small adapter that passes the module's
 * calls on to the form. CreateDM1 builds the module, gives it the adapter, routes the window's
 * errors through it and registers it program-wide. The caller owns the module, while the form is
 * only referenced and must outlive the adapter.
 */
#include "core/UDM1MainFormLink.h"

#include "core/MEExceptions.h"
#include "core/UMErrorDisplay.h"
#include "core/UMain.h"

namespace {

class TDM1MainFormLink : public IMDM1MainWindow
{
public:
    explicit TDM1MainFormLink(TMainForm &AMainForm) : FMainForm(AMainForm) {}

    void BeginUpdate() override { FMainForm.BeginUpdate(); }
    void EndUpdate() override { FMainForm.EndUpdate(); }
    bool QueryCloseAll() override { return FMainForm.QueryCloseAll(); }
    void BringToFront() override
    {
        FMainForm.raise();
        FMainForm.activateWindow();
    }
    void SetSBText(int APanel, const QString &AText, int AImageIndex) override
    {
        FMainForm.SetSBText(APanel, AText, AImageIndex);
    }
    void RefreshForm() override { FMainForm.RefreshForm(); }
    IMDBProgress *Progress() override { return &FMainForm; }
    void ShowException(const std::exception &AError) override { FMainForm.HandleException(AError); }

private:
    TMainForm &FMainForm;
};

} // namespace

std::unique_ptr<TDM1> CreateDM1(TMainForm &AMainForm, TWendlorRegistry *ARegistry)
{
    auto dm = std::make_unique<TDM1>(ARegistry);
    dm->SetMainWindow(std::make_unique<TDM1MainFormLink>(AMainForm));
    // The plain pointer stays valid after the return, because moving the unique_ptr hands over
    // ownership without moving the object. The callback may run only while the module lives.
    TDM1 *module = dm.get();
    AMainForm.OnException = [module](const std::exception &AError) {
        // A control-data error is shown as a warning by the data module.
        module->HandleException(AError);
        if (!dynamic_cast<const EMEControlDataError *>(&AError))
            ShowExceptionBox(AError);
    };
    AMainForm.SetDataModule(module);
    SetDM1(module);
    return dm;
}
