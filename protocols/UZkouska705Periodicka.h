#pragma once
// Periodic safety exams ("Doškolení a přezkoušení z bezpečnosti při
// svařování"): the ČSN 05 0705 exam window of a technologist's safety
// protocols. One protocol per exam day, one row per examined welder with
// the safety norms he was examined in, his result and the number of the
// certificate card he receives. Exams are inserted only by the database
// procedure PROC_NOVAPERIODA. A protocol sent to the national body
// (ANBID set) can be neither unlocked nor sent again.

#include "protocols/UZkouska705.h"

#include <QItemSelectionModel>

class QCheckBox;
class QComboBox;

class TProtocolPeriody : public TProtocol705
{
public:
    void Assign(const TProtocol &ASource) override;
    // TProtocol705's reading, then ANBID of the same row.
    void Refresh(bool ARefreshDataset) override;
    // "<number> - <date>".
    QString GetCaption() const override;
    bool GetCanUnlock() const override { return !GetExported(); }
    QString GetHint() const override;
    int GetImageIndex() const override;

    // Sent to the national body: ANBID is neither empty nor null.
    bool GetExported() const;
    const QVariant &ANBID() const { return FANBID; }

protected:
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TProtocolPeriody>(); }

private:
    QVariant FANBID;
};

// The exam grid's selection: a row whose C_PROSPEL is 0 (a failed exam)
// cannot be selected, so the card print takes passed exams only.
class TPassedRowsSelection : public QItemSelectionModel
{
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;
    // The column of C_PROSPEL in the model (-1: every row selectable).
    std::function<int()> ResultColumn;
    using QItemSelectionModel::select;
    void select(const QItemSelection &ASelection, QItemSelectionModel::SelectionFlags ACommand) override;

private:
    bool Refused(int ARow) const;
};

class TFormPeriody : public TFormZkouska705
{
    Q_OBJECT
public:
    explicit TFormPeriody(QWidget *AParent = nullptr);
    ~TFormPeriody() override;

    void RefreshForm() override;
    void cbxOdberChange() override;
    void LoadProtocols() override;
    void ClearWelder() override;
    bool EditZkouska() override;
    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override;
    bool DeleteProtocol() override;
    bool EditProtocol() override;
    QStandardItem *NewProtocol() override;
    bool LocateProtocol(QStandardItem *ANode) override;
    void SaveZkouska() override;
    QString GetCourseName() const override;
    void UpdatePeriodyActions();

    // The certificate editor follows "Prospěl:": the technologist's next
    // certificate number when ticked (errors ignored), empty when not.
    void ProspelChanged();
    // The employer in the exam box: the chosen company or the typed name.
    QVariant Zamestnavatel() const;
    void SetZamestnavatel(const QVariant &AValue);

    // The norms a welder's basic exams and trainings give: every loaded
    // record's safety norm 1, 2 or 3 ticks ČSN 05 0610, 0630 or 0650.
    void TickNormsOfRecords();

    QComboBox *cxlcbZamestnavatel = nullptr;
    QCheckBox *cxcbx610 = nullptr;
    QCheckBox *cxcbx630 = nullptr;
    QCheckBox *cxcbx650 = nullptr;
    QCheckBox *cxcbxOstatni = nullptr;
    QCheckBox *cxcbxPlasty = nullptr;
    QCheckBox *cxcbxProspel = nullptr;
    QLineEdit *cxmeOsvedceni = nullptr;
    TPassedRowsSelection *FSelection = nullptr;

    QAction *ActionSendProtocolOnline = nullptr;
    QAction *ActionImportProtocolsFromANB = nullptr;

protected:
    void InitForm() override;
    void DoPrint(const QVariant &AParams, bool APreview) override;

private:
    void BuildExamBox();
    void BuildANBActions();
    // The class book of the chosen protocol with all its exams.
    void PrintClassBook(bool APreview);
};

// The class book's exam query of the periodic safety exams.
QString PeriodyClassBookExamsSQL();
// The class book's protocol query of the periodic safety protocols, with
// the placeholders of ClassBookProtocolSQL (UClassBook).
QString PeriodyClassBookProtocolFormat();

// Opens the list window or brings it to the front.
void ShowPeriody();
