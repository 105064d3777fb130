/*
 * Seeds a database for tests of the railway exam window and drives that window the way its opener
 * does. The fixture is a template over its base, so the same helpers serve the DM1Test base here
 * and other database fixtures. SetUp writes the schools, the company and the welders. A test then
 * adds courses and exams by plain SQL, calls OpenTNZ, picks a course through Node and loads a
 * welder into the window. ExamValue and Count read the tables directly, so they show what was
 * stored and not what the window displays.
 */
#pragma once
// The railway exam window over a real embedded database: schools 1-003
// (its own number series) and 1-004, 1-005 (sharing theirs), each with its
// address, a company and three welders with IDs; courses and exams of both
// codes are added by the test.

#include "exam_window_fixture.h"

#include "core/UMLookupComboBox.h"
#include "protocols/UZkouskaTNZ.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

template <class TBase>
class TNZTestT : public ExamWindowTestT<TBase>
{
protected:
    void SetUp() override
    {
        ExamWindowTestT<TBase>::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so without this
        // check the inserts would run on a fixture that is not ready.
        if (this->HasFailure())
            return;
        // School 3 gets SPOLCISELNARADA 0, schools 4 and 5 get 1. PRUKAZ2 is the card counter: the
        // window tests expect the next card to end in 011.
        for (int evcislo : {3, 4, 5})
            this->Exec(QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, SPOLCISELNARADA, ADRESA, PRUKAZ2) "
                                      "values (1, 0, :E, :S, :A, '000010')"),
                       {{QStringLiteral("E"), evcislo},
                        {QStringLiteral("S"), evcislo == 3 ? 0 : 1},
                        {QStringLiteral("A"), QStringLiteral("Nádražní %1, Přerov").arg(evcislo)}});
        this->Exec(QStringLiteral("insert into PODNIKY (NAZEV) values ('KOVO a.s.')"));
        this->Presets->OpenDatasets(true);
        Novak = this->AddWelder(QStringLiteral("8505120008"), QLatin1Char('1'), QStringLiteral("NOVÁK"), 11);
        Dvorak = this->AddWelder(QStringLiteral("7001010009"), QLatin1Char('1'), QStringLiteral("DVOŘÁK"), 22);
        Benes = this->AddWelder(QStringLiteral("7505050007"), QLatin1Char('1'), QStringLiteral("BENEŠ"), 33);
    }

    void TearDown() override
    {
        // The window works on the base's database, so it must go first. As a member it would
        // otherwise live until the fixture's destructor, after the base's TearDown.
        TNZ.reset();
        ExamWindowTestT<TBase>::TearDown();
    }

    void AddCourse(int ASchool, int ANumber, const QDate &ADate = QDate(2025, 5, 12), const QString &AType = QStringLiteral("S"))
    {
        this->Exec(QStringLiteral("insert into AKURZYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL, ZACATEK, DATUMZKOUSKY, "
                                  "ADRESA, PREDSEDA, KOMISE1) values (:T, 1, 0, :E, :P, :D, :D, 'Přerov, depo', "
                                  "'Ing. Král', 'Jan Mráz')"),
                   {{QStringLiteral("T"), AType}, {QStringLiteral("E"), ASchool}, {QStringLiteral("P"), ANumber},
                    {QStringLiteral("D"), ADate}});
    }

    // AMore is read by five fixed keys, so a misspelt one is silently ignored. A key left out
    // gives an empty value, except ZKOUSKA, which falls back to C-I K/2.
    void AddExam(int ASchool, int ACourse, int ACode, int ANumber, qint64 AWelder, const QVariantMap &AMore = {},
                 const QString &AType = QStringLiteral("S"))
    {
        QVariantMap params{{QStringLiteral("T"), AType},        {QStringLiteral("E"), ASchool},
                           {QStringLiteral("K"), ACourse},      {QStringLiteral("C"), ACode},
                           {QStringLiteral("P"), ANumber},      {QStringLiteral("I"), AWelder},
                           {QStringLiteral("Z"), AMore.value(QStringLiteral("ZKOUSKA"), QStringLiteral("C-I K/2"))},
                           {QStringLiteral("TE"), AMore.value(QStringLiteral("TEORIE"))},
                           {QStringLiteral("PR"), AMore.value(QStringLiteral("PRAXE"))},
                           {QStringLiteral("V"), AMore.value(QStringLiteral("VYSVEDCENI"))},
                           {QStringLiteral("DV"), AMore.value(QStringLiteral("DATUMVYHODNOCENI"))}};
        this->Exec(QStringLiteral("insert into APROTOKOLYTNZ (TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, CISLOEN, PROTOKOL, "
                                  "IDSVARECE, ZKOUSKA, TEORIE, PRAXE, VYSVEDCENI, DATUMVYHODNOCENI, ZAMESTNAVATEL) values "
                                  "(:T, 1, 0, :E, :K, :C, :P, :I, :Z, :TE, :PR, :V, :DV, 'KOVO a.s.')"),
                   params);
    }

    // The window of the code on the school, as its opener fills it.
    TFormZkouskaTNZ &OpenTNZ(int ACode, int ASchool)
    {
        TNZ = std::make_unique<TFormZkouskaTNZ>(ACode);
        TNZ->FormCreate();
        TNZ->InitForm();
        TNZ->cbxOdber->SetKeyValue(QVariantList{QStringLiteral("S"), 1, 0, ASchool});
        return *TNZ;
    }

    // The first course with the number wins, in tree order; nullptr when there is none.
    QStandardItem *Node(int ANumber) const
    {
        auto *model = TNZ->FTreeModel;
        for (int y = 0; y < model->rowCount(); ++y)
            for (int p = 0; p < model->item(y)->rowCount(); ++p)
                if (TNZ->GetNodeProtocol(model->item(y)->child(p))->GetProtocolNumber() == ANumber)
                    return model->item(y)->child(p);
        return nullptr;
    }

    // The welder loaded into the welder box by his ID.
    void LoadWelder(qint64 AID)
    {
        TNZ->cxmeRC->setText(QStringLiteral("ID %1").arg(AID));
        ASSERT_TRUE(TNZ->LoadWelder());
    }

    // The column name is pasted into the SQL because a name can't be bound. PROTOKOL is the sole
    // filter, so the number must occur once in the table.
    QVariant ExamValue(const QString &AColumn, int ANumber)
    {
        return this->Value(QStringLiteral("select %1 from APROTOKOLYTNZ where PROTOKOL = :P").arg(AColumn),
                           {{QStringLiteral("P"), ANumber}});
    }
    int Count(const QString &ATable)
    {
        return this->Value(QStringLiteral("select count(*) from %1").arg(ATable)).toInt();
    }

    qint64 Novak = 0, Dvorak = 0, Benes = 0;
    std::unique_ptr<TFormZkouskaTNZ> TNZ;
};

using TNZTest = TNZTestT<DM1Test>;
