#pragma once
// The base of the list windows that live inside the main window (welders,
// companies, exam protocols, re-exam dates...): at most one window of each
// class is open; a window is opened through CreateForm, which shows the
// hourglass and holds the busy locks while the window fills itself; printing
// runs through PrintReport, which keeps a print state and a status text.
//
// A list window in short:
//
//     class TFormPSC : public TFormMDIChild {
//         Q_OBJECT                       // its class name keys "one per class"
//     public:
//         explicit TFormPSC(QWidget *AParent = nullptr);   // builds the widgets
//         void RefreshForm() override;                     // the status text
//     protected:
//         void InitForm() override;                        // opens the data
//         void DoPrint(const QVariant &, bool) override;   // its printout
//     };                                                   // (when it has one)
//     void ShowPSC() { TFormMDIChild::CreateForm<TFormPSC>(false); }
//
// The window's datasets get the main database by themselves (FormCreate);
// its grid is a QTableView over TMGridFilterModel over db::DataSetModel.

#include "core/UZuvuBaseForm.h"

#include <functional>

enum TPrintState { psReady, psPrinting, psPreview };

class TFormMDIChild : public TFormZuvuBase
{
    Q_OBJECT
public:
    explicit TFormMDIChild(QWidget *AParent = nullptr);

    // Opens the window of class T, or brings the open one to the front
    // (with ABShowWarning telling the user that only one may be open) and
    // answers it unchanged. A new window is filled by InitForm under the
    // main window's and its own busy lock; when InitForm fails the window
    // is destroyed and the error passes to the caller.
    template <class T>
    static T *CreateForm(bool ABShowWarning)
    {
        return static_cast<T *>(CreateForm(T::staticMetaObject, [] { return new T; }, ABShowWarning));
    }
    static TFormMDIChild *CreateForm(const QMetaObject &AClass, const std::function<TFormMDIChild *()> &ACreate,
                                     bool ABShowWarning);
    // The same for a class with one window per record: AIsSame tells which
    // open window of the class is the one asked for.
    static TFormMDIChild *CreateForm(const QMetaObject &AClass, const std::function<TFormMDIChild *()> &ACreate,
                                     bool ABShowWarning, const std::function<bool(TFormMDIChild *)> &AIsSame);

    // Prints or previews through DoPrint with the busy lock held and the
    // print state and status text set; the state, lock and cursor are
    // restored on every path, RefreshForm runs after a print that did not
    // fail.
    void PrintReport(const QVariant &AParams, bool APreview);
    TPrintState PrintState() const { return FPrintState; }
    bool DataModified() const { return FDataModified; }
    void SetDataModified(bool AValue) { FDataModified = AValue; }

    // Brings the window's data and status text up to date; also run when
    // the window becomes the active one.
    virtual void RefreshForm() = 0;

protected:
    // The window's printout; until a window has one, printing raises the
    // "not available yet" notice.
    virtual void DoPrint(const QVariant &AParams, bool APreview);
    virtual void InitForm() = 0;

private:
    bool FDataModified = true;
    TPrintState FPrintState = psReady;
};
