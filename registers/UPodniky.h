#pragma once
// The window "Adresář firem": the companies with their contacts and
// categories, filtered by the categories ticked on the left, new companies
// typed or taken from the business register, envelopes, labels and the
// list printed over the selected companies, and e-mail to them.

#include "core/UMDIChild.h"
#include "registers/MEAres.h"

#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QListWidget;
class QListWidgetItem;
class QTableView;
class TMGridFilterModel;

namespace db {
class DataSet;
class DataSetModel;
class Transaction;
} // namespace db

// Starts a program with its arguments (never through a shell); answers
// whether it started.
using TMProgramLauncher = std::function<bool(const QString &AProgram, const QStringList &AArgs)>;

// One mailto: URL for the addresses: each percent-encoded (only "@" kept),
// so that none adds a header, a further address or an option.
QUrl MailtoUrl(const QStringList &AAddresses);

class TFormPodniky : public TFormMDIChild
{
    Q_OBJECT
public:
    // The grid's columns that the window refers to.
    enum TPrintKind { pkObalkaC5, pkObalkaC6, pkObalkaDL, pkStitky, pkSeznamFirem };

    explicit TFormPodniky(QWidget *AParent = nullptr);
    ~TFormPodniky() override;

    void InitForm() override;
    void RefreshForm() override;
    QString StatusText() const;
    void UpdateActions();

    // The list read again, keeping the current company.
    void RefreshPodniky();
    // The category panel: filled from the categories (existing checks
    // kept); RefreshKategorie empties it first and applies the filter again.
    void FillKategorie();
    void RefreshKategorie();
    // The filter by the ticked categories (none ticked: no company).
    void SetFilterKategorie(bool AOn);
    void SetKategorieChecked(int AID, bool AChecked);

    void ActionInsertPodnikExecute();
    void ActionInsertPodnikFromARESExecute();
    void ActionEditPodnikExecute();
    void ActionDeletePodnikExecute();
    void ActionEmailPodnikExecute();
    void ActionInsertKategorieExecute();
    void ActionEditKategorieExecute();
    void ActionDeleteKategorieExecute();
    void ActionExportToExcelExecute();

    // The rows shown and the rows selected.
    int RowCount() const;
    int SelectedCount() const;
    // Makes the row of the company with ID current.
    bool FocusPodnik(const QVariant &AID);
    QVariant FocusedValue(const QString &AField) const;
    // The e-mail addresses of the selected companies.
    QStringList SelectedAddresses() const;

    QTableView *tvPodnik = nullptr;
    QListWidget *tvKategorie = nullptr;
    db::DataSet *IBCQueryPodniky = nullptr;
    db::DataSet *IBCQueryKategorie = nullptr;
    QAction *ActionInsertPodnik = nullptr;
    QAction *ActionInsertPodnikFromARES = nullptr;
    QAction *ActionEditPodnik = nullptr;
    QAction *ActionDeletePodnik = nullptr;
    QAction *ActionExportToExcel = nullptr;
    QAction *ActionEmailPodnik = nullptr;
    QAction *ActionRefreshPodniky = nullptr;
    QAction *ActionSelectAll = nullptr;
    QAction *ActionDeselectAll = nullptr;
    QAction *ActionPrintEnvelopeC5 = nullptr;
    QAction *ActionPrintEnvelopeC6 = nullptr;
    QAction *ActionPrintEnvelopeDL = nullptr;
    QAction *ActionPrintLabels = nullptr;
    QAction *ActionPrintFirmList = nullptr;
    QAction *ActionShowKategorie = nullptr;
    QAction *ActionInsertKategorie = nullptr;
    QAction *ActionEditKategorie = nullptr;
    QAction *ActionDeleteKategorie = nullptr;
    QAction *ActionFilterKategorie = nullptr;
    QAction *ActionRefreshKategorie = nullptr;

    // What the window calls; tests replace them.
    std::function<bool(db::DataSet &)> OnEditPodnik;
    std::function<bool(db::DataSet &)> OnEditKategorie;
    std::function<bool(TARESFirmRec &)> OnSearchFirmInARES;
    TMProgramLauncher OnLaunchProgram;
    std::function<QString()> OnAskExportFile;

protected:
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    void OpenPodniky();
    QString PodnikySQL(QVariantMap &AParams) const;
    QList<int> CheckedKategorie() const;
    bool LocateKategorie(bool ASilent);
    void SelectFocusedRowOnly();
    void AddFocusedRowToSelection();

    std::unique_ptr<db::Transaction> IBCTrPodniky;
    db::DataSetModel *FModel = nullptr;
    TMGridFilterModel *FFilter = nullptr;
    bool FFilterOn = false;
};

// Opens the address book (one window) and focuses its first company.
void ShowPodniky();
