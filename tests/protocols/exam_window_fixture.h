/*
 * Builds an exam window on a real database and drives it as a user would, with direct dataset
 * writes in place of dialogs. Opening the window sets its queries, then loads the protocols into a
 * tree whose nodes carry protocol objects; LocateProtocol leads from a node back to its dataset
 * row. A protocol object is a snapshot of its row, so what another connection changes shows up
 * after a refresh. The window leans on global presets and a global data module, which SetUp
 * installs before a window is made and TearDown clears after it is gone.
 */
#pragma once
// A small exam window over the periodic-safety tables (APROTOKOLYPERIODY,
// APERIODY) on the ČSN 05 0705 layer, as every standard's window is built:
// its own protocol class (reading ANBID: a sent protocol cannot be
// unlocked), its queries, its header work done without a dialog. The
// fixture gives it a real embedded database with one technologist, the
// presets and a question stub.

#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/UMDMANBIntf.h"
#include "core/base/MERC.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UZkouska705.h"
#include "registers/UWelderLookup.h"
#include "tests/core/CoreTestApp.h"
#include "tests/support/ErrorOf.h"
#include "tests/core/dm1_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>

#include <type_traits>

// Adds one fact to the base protocol, whether its row has been sent, and must keep it through
// reading, copying and creating. If one of the overrides were dropped, FSent could fall back to
// false and a sent protocol would look unlockable.
class TTestProtocol : public TProtocol705
{
public:
    void Refresh(bool ARefreshDataset) override
    {
        TProtocol705::Refresh(ARefreshDataset);
        QVariant value;
        // A null ANBID means not sent, a value such as 77 means sent. When ReadField returns
        // false, FSent keeps its former value.
        if (ReadField(QStringLiteral("ANBID"), value))
            FSent = !value.isNull();
    }
    void Assign(const TProtocol &ASource) override
    {
        TProtocol705::Assign(ASource);
        // A source of another class has no FSent to copy, so the flag is then left as it was.
        if (const auto *own = dynamic_cast<const TTestProtocol *>(&ASource))
            FSent = own->FSent;
    }
    // Answers from the last Refresh, not from the database: a row sent since then still counts as
    // unlockable here.
    bool GetCanUnlock() const override { return !FSent; }

protected:
    // Must create this very class; a base instance would have neither FSent nor the GetCanUnlock
    // that uses it.
    std::unique_ptr<TProtocol> NewInstance() const override { return std::make_unique<TTestProtocol>(); }

private:
    bool FSent = false;
};

class TFormTestZkouska : public TFormZkouska705
{
public:
    explicit TFormTestZkouska(bool AWithBasicExams = true)
    {
        // Sets the kind of customer the window accepts. TSchoolWindow changes it after this
        // constructor has run, which still takes effect because customers are needed only from
        // Open on.
        FAllowTechnologist = true;
        UzavriProtokolProcedure = QStringLiteral("PROC_UZAVRIPROTOKOLPERIODY");
        SetZakladniVisible(AWithBasicExams);
        // The select set in InitForm has a constant and a counted column besides the table's own,
        // so the table to be written is named separately.
        pFIBDataSetProtokoly->SetUpdateTable(QStringLiteral("APROTOKOLYPERIODY"));
        // The header work here asks nothing.
        pFIBDataSetProtokoly->BeforeDelete = [](db::DataSet &) {};
        // The exam select joins OSOBNI; naming APERIODY keeps a deletion to the exam and off the
        // welder's row.
        pFIBDataSetZkousky->SetUpdateTable(QStringLiteral("APERIODY"));
    }

    void Open()
    {
        FormCreate();
        InitForm();
    }

    // The base runs first and the selects are set after it, so these texts are the ones in force
    // when the protocols are loaded at the end.
    void InitForm() override
    {
        TFormZkouska705::InitForm();
        // TYPODBER is the constant 'T', so these rows always count as a technologist's.
        // POCETZKOUSEK is counted by the server when the row is read: two exams in protocol 2 give
        // 2, and a later insert is not seen until the row is read again.
        pFIBDataSetProtokoly->SetSelectSQL(QStringLiteral(
            "select 'T' as TYPODBER, P.ZO, P.DIVIZE, P.EVCISLO, P.PROTOKOL, P.DATUMZKOUSKY, P.C_ROK, P.UZAVRENO, "
            "P.ANBID, (select count(*) from APERIODY A where A.ZO = P.ZO and A.DIVIZE = P.DIVIZE and "
            "A.EVCISLO = P.EVCISLO and A.PROTOKOL = P.PROTOKOL) as POCETZKOUSEK from APROTOKOLYPERIODY P "
            "where P.ZO = :P_ZO and P.DIVIZE = :P_DIVIZE and P.EVCISLO = :P_EVCISLO order by P.PROTOKOL"));
        // The parameters bear the column names of the protocol select, unlike the P_ parameters
        // above. The inner join leaves out an exam whose welder has no OSOBNI row.
        pFIBDataSetZkousky->SetSelectSQL(QStringLiteral(
            "select A.ID, A.ZO, A.DIVIZE, A.EVCISLO, A.PROTOKOL, A.IDSVARECE, O.C_JMENO, A.PROSPEL as C_PROSPEL "
            "from APERIODY A join OSOBNI O on O.IDSVARECE = A.IDSVARECE where A.ZO = :ZO and A.DIVIZE = :DIVIZE "
            "and A.EVCISLO = :EVCISLO and A.PROTOKOL = :PROTOKOL order by A.ID"));
        // Takes over the text just set, so it has to stay below that assignment.
        pFIBDataSetAccept->SetSelectSQL(pFIBDataSetZkousky->SelectSQL());
        // Has no condition of its own: as it stands it returns the exams of all customers, and the
        // search has to narrow it. The exam is matched to its protocol on the four key columns,
        // not on the number alone.
        pFIBDataSetFindZkouska->SetSelectSQL(QStringLiteral(
            "select P.PROTOKOL as C_PROTOKOL, P.DATUMZKOUSKY, O.C_JMENO, O.DATUMNAR, O.DATUMNAR1, O.PRIJMENI, "
            "'' as C_DATUMNARMNAR, 'ČSN 050705' as ZKOUSKA, A.PROSPEL as C_PROSPEL from APERIODY A "
            "join APROTOKOLYPERIODY P on P.ZO = A.ZO and P.DIVIZE = A.DIVIZE and P.EVCISLO = A.EVCISLO and "
            "P.PROTOKOL = A.PROTOKOL join OSOBNI O on O.IDSVARECE = A.IDSVARECE"));
        ClearWelder();
        // Comes last because it runs the protocol query set above.
        RefreshProtocols();
    }

    // Fills the tree with TTestProtocol objects; with the base class in the nodes the ANBID rule
    // would not apply.
    void LoadProtocols() override
    {
        TFormZkouska705::LoadProtocols();
        FillProtocolTree(ProtocolClass<TTestProtocol>());
    }

    // Puts the dataset's cursor on the row of the given node, which the delete and edit steps rely
    // on. A null node, a year node or a closed dataset empties the caption and gives false; so
    // does a protocol no longer in the dataset, by way of a failed Locate.
    bool LocateProtocol(QStandardItem *ANode) override
    {
        TProtocol *protocol = IsProtocolNode(ANode) ? GetNodeProtocol(ANode) : nullptr;
        if (!protocol || !pFIBDataSetProtokoly->Active()) {
            sbProtocol->clear();
            return false;
        }
        const TCustomer c = protocol->GetCustomer();
        const bool found = pFIBDataSetProtokoly->Locate(QStringLiteral("ZO;DIVIZE;EVCISLO;PROTOKOL"),
                                                         {c.ZO, c.Divize, c.EvCislo, protocol->GetProtocolNumber()});
        sbProtocol->setText(found ? QStringLiteral("Protokol %1").arg(protocol->GetProtocolNumber()) : QString());
        return found;
    }

    // Deletes the dataset's current row, whatever node is selected, so the cursor must already be
    // on the protocol. CommitRetaining makes the deletion visible to other connections while the
    // transaction context stays open for the datasets.
    bool DeleteProtocol() override
    {
        pFIBDataSetProtokoly->Delete();
        pFIBTransactionProtokoly->CommitRetaining();
        return true;
    }

    // Sets no value itself: a test changes the row in BeforePost, which runs before the row is
    // written.
    bool EditProtocol() override
    {
        pFIBDataSetProtokoly->Post();
        pFIBTransactionProtokoly->CommitRetaining();
        return true;
    }

    // Writes the row from NextNumber and NewDate and returns its new tree node. Nothing here
    // starts an insert, so the dataset must already be on a new row when this is called.
    QStandardItem *NewProtocol() override
    {
        const TCustomer c = GetSelectedCustomer();
        db::DataSet &row = *pFIBDataSetProtokoly;
        row.SetValue(QStringLiteral("ZO"), c.ZO);
        row.SetValue(QStringLiteral("DIVIZE"), c.Divize);
        row.SetValue(QStringLiteral("EVCISLO"), c.EvCislo);
        row.SetValue(QStringLiteral("PROTOKOL"), NextNumber);
        row.SetValue(QStringLiteral("DATUMZKOUSKY"), NewDate);
        row.Post();
        pFIBTransactionProtokoly->CommitRetaining();
        // TYPODBER and POCETZKOUSEK come from the select, not from the values set above, so the
        // row is read back before the nodes are made from it.
        row.Refresh();
        // The year comes first because the protocol node is hung under it.
        QStandardItem *year = AddYearNode(NewDate.year(), pFIBDataSetProtokoly);
        return AddProtocolNode(year, ProtocolClass<TTestProtocol>(), pFIBDataSetProtokoly);
    }

    // Needs a selected protocol and a loaded welder; neither is checked here, so the refusal has
    // to come before this call.
    void SaveZkouska() override
    {
        TProtocol *protocol = GetSelectedProtocol();
        const TCustomer c = protocol->GetCustomer();
        // Runs in the protocols' transaction, so that the commit below covers the new exam. The
        // dataset's own database is preferred, the data module's is used when it has none.
        db::Statement::ExecuteSql(
            pFIBDataSetProtokoly->Database() ? *pFIBDataSetProtokoly->Database() : DM1()->Database(),
            pFIBTransactionProtokoly.get(),
            QStringLiteral("execute procedure PROC_NOVAPERIODA(:Z, :D, :E, :P, :I, null, 1, 0, 0, 0, 0, 1, null)"),
            {{QStringLiteral("Z"), c.ZO}, {QStringLiteral("D"), c.Divize}, {QStringLiteral("E"), c.EvCislo},
             {QStringLiteral("P"), protocol->GetProtocolNumber()},
             {QStringLiteral("I"), pFIBDataSetOsobni->Value(QStringLiteral("IDSVARECE"))}});
        pFIBTransactionProtokoly->CommitRetaining();
        // Reads the snapshot again so that its exam count includes the new one, for example 1
        // instead of 0.
        protocol->Refresh(true);
    }

    QString GetCourseName() const override { return QStringLiteral("Doškolení a přezkoušení z bezpečnosti"); }

    void WelderLoaded(bool ALoaded, bool AForeigner, const QString &AState) override
    {
        TFormZkouska705::WelderLoaded(ALoaded, AForeigner, AState);
        if (ALoaded)
            ++Loaded;
    }

    // Number and date NewProtocol gives the next protocol; a test sets them before the action.
    int NextNumber = 100;
    QDate NewDate = QDate(2025, 6, 1);
    // Counts successful welder loads; a report with ALoaded false leaves it alone.
    int Loaded = 0;
};

// The fixture over a plain data module (DM1Test) or over the national
// body's stand-in (ANBTest).
template <class TBase>
class ExamWindowTestT : public TBase
{
protected:
    void SetUp() override
    {
        // Qt needs the application object before any widget is created.
        EnsureWidgetApp();
        TBase::SetUp();
        // Inserted before the presets are opened below, so that they already contain this
        // technologist.
        this->Exec(QStringLiteral("insert into TECHNOLOGOVE (ZO, DIVIZE, EVCISLO, JMENO, PRIJMENI) values (1, 0, 7, 'Jan', 'Svoboda')"));
        Presets = std::make_unique<TDMPresets>(*this->DM);
        SetDMPresets(Presets.get());
        this->DM->SetPresets(Presets.get());
        // Asks for the presets at each call instead of capturing them, so after they are cleared
        // it returns null and not a dangling model.
        TMEditRepository::SetListResolver([](const QString &AName) -> QAbstractItemModel * {
            return DMPresets() ? DMPresets()->List(AName) : nullptr;
        });
        // Decided at compile time: another base needs no Login member.
        if constexpr (std::is_same_v<TBase, DM1Test>)
            this->Login();
        SetDM1(this->DM.get());
        Presets->OpenDatasets(true);
    }

    // Takes things down in the order of use: the window first, as it still works with the data
    // module and the presets.
    void TearDown() override
    {
        Window.reset();
        TMEditRepository::SetListResolver({});
        // The data module holds a pointer to the presets, so here it goes before they are
        // destroyed.
        if constexpr (std::is_same_v<TBase, DM1Test>) {
            SetDMANBService({});
            SetDM1(nullptr);
            this->DM.reset();
        }
        // The global pointer is cleared before the object behind it is freed.
        SetDMPresets(nullptr);
        Presets.reset();
        TBase::TearDown();
    }

    // Inserts for customer 1/0/7, the technologist from SetUp. It bypasses the window, so call it
    // before OpenWindow or reload afterwards. ANBID is not given.
    void AddProtocol(int ANumber, const QDate &ADate, bool AClosed = false)
    {
        this->Exec(QStringLiteral("insert into APROTOKOLYPERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY, UZAVRENO) "
                            "values (1, 0, 7, :P, :D, :U)"),
             {{QStringLiteral("P"), ANumber}, {QStringLiteral("D"), ADate}, {QStringLiteral("U"), AClosed ? 1 : 0}});
    }

    // Goes straight into the table, past the window's own checks, for the same customer as
    // AddProtocol.
    void AddExam(int AProtocol, qint64 AWelderID)
    {
        this->Exec(QStringLiteral("insert into APERIODY (ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, BEZP610) "
                            "values (1, 0, 7, :P, :I, 1)"),
             {{QStringLiteral("P"), AProtocol}, {QStringLiteral("I"), AWelderID}});
    }

    // Stores the birth number in its coded form, the date part and the one-character part apart.
    // With a nonzero AID the row gets that ID, which a test can then type as "ID 11"; with 0 the
    // procedure assigns one and it is returned. The first name is always Jan.
    qint64 AddWelder(const QString &ARC, QChar ARC1, const QString &APrijmeni, qint64 AID = 0)
    {
        const TMEDatumNarRec coded = TMEDatumNarRec::FromRC(TMERCRec::Create(ARC, ARC1));
        QVariantMap params{{QStringLiteral("D"), coded.DatumNar},
                           {QStringLiteral("C"), QString::fromLatin1(coded.DatumNar1)},
                           {QStringLiteral("P"), APrijmeni}};
        if (AID != 0) {
            params.insert(QStringLiteral("I"), AID);
            this->Exec(QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, ZAMESTNAVATEL) "
                                "values (:I, :D, :C, :P, 'Jan', 'KOVO a.s.')"),
                 params);
            return AID;
        }
        return this->Value(QStringLiteral("execute procedure PROC_PRIDEJSVARECE(:D, :C, :P, 'Jan')"), params).toLongLong();
    }

    // The course tests' company "KOVO a.s." (the presets read again) and
    // their three welders NOVÁK (11), DVOŘÁK (22) and BENEŠ (33).
    void AddCompanyAndThreeWelders()
    {
        this->Exec(QStringLiteral("insert into PODNIKY (NAZEV) values ('KOVO a.s.')"));
        // SetUp opened the presets before this company existed.
        this->Presets->OpenDatasets(true);
        Welder1 = AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
        Welder2 = AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
        Welder3 = AddWelder(QStringLiteral("7505050007"), QLatin1Char('1'), QStringLiteral("BENEŠ"), 33);
    }
    // Stay 0 until AddCompanyAndThreeWelders has run.
    qint64 Welder1 = 0, Welder2 = 0, Welder3 = 0;

    // The new window is built before the old one is released, so for a moment both exist; a test
    // that needs the old one gone first resets Window itself.
    TFormTestZkouska &OpenWindow(bool AWithBasicExams = true)
    {
        Window = std::make_unique<TFormTestZkouska>(AWithBasicExams);
        Window->Open();
        return *Window;
    }

    // The captions of the visible tree rows, years and protocols, in order.
    QStringList VisibleTree() const
    {
        QStringList rows;
        auto *model = static_cast<QStandardItemModel *>(Window->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y) {
            // A hidden year is skipped together with its protocols, whatever their own state.
            if (Window->cxtvProtocols->isRowHidden(y, {}))
                continue;
            QStandardItem *year = model->item(y);
            rows << year->text();
            // Row numbers start again under each year, so the year's index must be passed as
            // parent. The two leading spaces tell a protocol from a year.
            for (int p = 0; p < year->rowCount(); ++p)
                if (!Window->cxtvProtocols->isRowHidden(p, year->index()))
                    rows << QStringLiteral("  ") + year->child(p)->text();
        }
        return rows;
    }

    // Finds hidden protocols too, and gives null when no node bears the number.
    QStandardItem *ProtocolNode(int ANumber) const
    {
        auto *model = static_cast<QStandardItemModel *>(Window->cxtvProtocols->model());
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (model->item(y)->child(p)->text() == QString::number(ANumber))
                    return model->item(y)->child(p);
        return nullptr;
    }

    // Returns the text of the error the work raised, or an empty string when it went through.
    static QString Run(const std::function<void()> &AWork) { return testsupport::ErrorOf(AWork); }

    // Declared before Window, so that even without TearDown the window would be destroyed first.
    std::unique_ptr<TDMPresets> Presets;
    std::unique_ptr<TFormTestZkouska> Window;
};

using ExamWindowTest = ExamWindowTestT<DM1Test>;
