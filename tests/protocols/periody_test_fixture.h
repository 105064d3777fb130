#pragma once
// The periodic safety-exam window over a real embedded database with one
// technologist (1/0/7), opened as its opener would open it.

#include "exam_window_fixture.h"
#include "protocols/UZkouska705Periodicka.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <ostream>

// Values in the tests' messages as text.
inline void PrintTo(const QVariant &AValue, std::ostream *AOut)
{
    *AOut << AValue.typeName() << '(' << AValue.toString().toStdString() << ')';
}

class TTestFormPeriody : public TFormPeriody
{
public:
    void Open()
    {
        FormCreate();
        InitForm();
    }
};

template <class TBase>
class PeriodyTestT : public ExamWindowTestT<TBase>
{
protected:
    void TearDown() override
    {
        Periody.reset();
        ExamWindowTestT<TBase>::TearDown();
    }

    TTestFormPeriody &OpenPeriody()
    {
        Periody = std::make_unique<TTestFormPeriody>();
        Periody->Open();
        return *Periody;
    }

    // Loads the welder by his ID into the welder box.
    void LoadWelderID(qint64 AID)
    {
        Periody->cxmeRC->setText(QStringLiteral("ID %1").arg(AID));
        ASSERT_TRUE(Periody->LoadWelder());
    }

    // The exam box filled for one exam; an empty certificate keeps the
    // proposed one.
    void FillExam(bool APassed, std::initializer_list<QCheckBox *> ANorms, const QString &AOsvedceni = QString())
    {
        Periody->cxcbxProspel->setChecked(APassed);
        Periody->ProspelChanged();
        for (QCheckBox *box : ANorms)
            box->setChecked(true);
        if (!AOsvedceni.isEmpty())
            Periody->cxmeOsvedceni->setText(AOsvedceni);
    }

    QVariant Series()
    {
        return this->Value(QStringLiteral("select OSVEDCENI_PERIODY from TECHNOLOGOVE where ZO = 1 and DIVIZE = 0 and "
                                          "EVCISLO = 7"));
    }
    void SetSeries(const QVariant &AValue)
    {
        this->Exec(QStringLiteral("update TECHNOLOGOVE set OSVEDCENI_PERIODY = :V where EVCISLO = 7"),
                   {{QStringLiteral("V"), AValue}});
    }

    std::unique_ptr<TTestFormPeriody> Periody;
};

using PeriodyTest = PeriodyTestT<DM1Test>;
