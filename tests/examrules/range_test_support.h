#pragma once
// Tables of range cases for the EN/ISO exam: the fields of an exam and the
// range text a getter must give for it (or Null).

#include "examrules/UMEWeldersENExam.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

// The fields a range reads; a field left out is Null. Written with
// designated initializers in this order.
struct TRangeFields
{
    QVariant CisloEN = {};
    QVariant Tvar = {};
    QVariant Druh = {};
    QVariant DruhSpoje = {};
    QVariant DoplnkovySvar = {};
    QVariant Zaklmat1 = {};
    QVariant Zaklmat2 = {};
    QVariant Metoda1 = {};
    QVariant Metoda2 = {};
    QVariant Pridmat1 = {};
    QVariant Pridmat2 = {};
    QVariant FillMatGroup1 = {};
    QVariant FillMatGroup2 = {};
    QVariant MetalTransfer1 = {};
    QVariant MetalTransfer2 = {};
    QVariant Tloustka = {};
    QVariant Tloustka2 = {};
    QVariant TloustkaMetodou1 = {};
    QVariant Prumer = {};
    QVariant Poloha = {};
    QVariant Koren1 = {};
    QVariant Koren2 = {};
    QVariant Vicevrstvy = {};
    QVariant SmerSvarovani = {};
    QVariant WeldMetal = {};
    QVariant StupenMechanizace = {};
    QVariant LengthOverlap = {};
    QVariant SolderApplyingMethod = {};
    QVariant SolderApplyingDirection = {};
};

inline void SetRangeFields(TMEWeldersENExam &AExam, const TRangeFields &AFields)
{
    AExam.SetCisloEN(AFields.CisloEN);
    AExam.SetTvar(AFields.Tvar);
    AExam.SetDruh(AFields.Druh);
    AExam.SetDruhSpoje(AFields.DruhSpoje);
    AExam.SetDoplnkovySvar(AFields.DoplnkovySvar);
    AExam.SetZaklmat1(AFields.Zaklmat1);
    AExam.SetZaklmat2(AFields.Zaklmat2);
    AExam.SetMetoda1(AFields.Metoda1);
    AExam.SetMetoda2(AFields.Metoda2);
    AExam.SetPridmat1(AFields.Pridmat1);
    AExam.SetPridmat2(AFields.Pridmat2);
    AExam.SetFillMatGroup1(AFields.FillMatGroup1);
    AExam.SetFillMatGroup2(AFields.FillMatGroup2);
    AExam.SetMetalTransfer1(AFields.MetalTransfer1);
    AExam.SetMetalTransfer2(AFields.MetalTransfer2);
    AExam.SetTloustka(AFields.Tloustka);
    AExam.SetTloustka2(AFields.Tloustka2);
    AExam.SetTloustkaMetodou1(AFields.TloustkaMetodou1);
    AExam.SetPrumer(AFields.Prumer);
    AExam.SetPoloha(AFields.Poloha);
    AExam.SetKoren1(AFields.Koren1);
    AExam.SetKoren2(AFields.Koren2);
    AExam.SetVicevrstvy(AFields.Vicevrstvy);
    AExam.SetSmerSvarovani(AFields.SmerSvarovani);
    AExam.SetWeldMetal(AFields.WeldMetal);
    AExam.SetStupenMechanizace(AFields.StupenMechanizace);
    AExam.SetLengthOverlap(AFields.LengthOverlap);
    AExam.SetSolderApplyingMethod(AFields.SolderApplyingMethod);
    AExam.SetSolderApplyingDirection(AFields.SolderApplyingDirection);
}

// Fields and the range text (UTF-8) they give; nullptr for Null.
struct TRangeCase
{
    TRangeFields Fields;
    const char *Range;
};

using TRangeGetter = std::function<QVariant(TMEWeldersENExam &)>;

// Each case on a new exam: the getter gives the text (a text, "" included,
// is not Null) or Null.
inline void ExpectRanges(const TRangeGetter &AGetter, std::initializer_list<TRangeCase> ACases)
{
    int i = 0;
    for (const TRangeCase &c : ACases) {
        SCOPED_TRACE(testing::Message() << "case " << i++ << ": " << (c.Range ? c.Range : "Null"));
        TMEWeldersENExam exam;
        SetRangeFields(exam, c.Fields);
        const QVariant range = AGetter(exam);
        if (!c.Range) {
            EXPECT_FALSE(range.isValid()) << range.toString().toStdString();
            continue;
        }
        EXPECT_EQ(range.typeId(), QMetaType::QString);
        EXPECT_EQ(range.toString(), QString::fromUtf8(c.Range));
    }
}
