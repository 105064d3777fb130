/*
 * Checks what TMEWeldersExam does for any designation, through a subclass that holds one field and
 * leaves the rest to the base class. Values enter by Set or by LoadFromDB, and the tests read back
 * the stored variant, the modified flag and the change callback. The remaining cases cover expiry,
 * number formatting, safety groups, translation and deletion by a parent.
 */
#include "examrules/UMEWeldersExam.h"

#include "examrules/MEExamExceptions.h"

#include "ExamTestSupport.h"

#include <QLocale>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The smallest designation: one field, read from the column ZKOUSKA.
class TOneFieldExam : public TMEWeldersExam
{
public:
    QVariant Field;
    QVariant Method;

    // Returns what SetValue reports: true when the stored value changed, not merely when the input
    // was accepted.
    bool Set(const QVariant &AValue, bool ARemoveSpaces = false) { return SetValue(AValue, Field, ARemoveSpaces); }
    QVariant GetMethod() const override { return Method; }
    QString GetZkouska() override { return Field.toString(); }
    void Clear() override { Field = QVariant(); }
    void LoadFromString(const QString &AValue) override { Set(AValue); }
    void Validate() const override {}

protected:
    void DoLoadFromDB(const IMEDataRow &ADB) override { LoadValueFromDB(ADB, "ZKOUSKA", Field); }
};

} // namespace

TEST(TMEWeldersExamTest, SetValueTrimsAndTurnsEmptyIntoNull)
{
    TOneFieldExam e;
    EXPECT_FALSE(e.Modified());
    EXPECT_TRUE(e.Set(" 111 "));
    EXPECT_EQ(e.Field, QVariant("111"));
    EXPECT_TRUE(e.Modified());
    EXPECT_TRUE(e.Set("  \t "));
    EXPECT_TRUE(e.Field.isNull());
    // A number keeps its type; only text is trimmed.
    EXPECT_TRUE(e.Set(111));
    EXPECT_EQ(e.Field.typeId(), QMetaType::Int);
    EXPECT_TRUE(e.Set(" 1 . 1 ", true));
    EXPECT_EQ(e.Field, QVariant("1.1"));
    EXPECT_TRUE(e.Set(" 1 . 1 ", false));
    EXPECT_EQ(e.Field, QVariant("1 . 1"));
}

TEST(TMEWeldersExamTest, OnlyARealChangeIsReported)
{
    TOneFieldExam e;
    QStringList told;
    e.OnSetValue = [&](QObject *, const QString &AName, const QString &AValue) {
        EXPECT_TRUE(AName.isEmpty());
        told << AValue;
    };
    e.Set("ZK");
    // Resets the flag that the first Set raised, so the next check sees only the effect of setting
    // " ZK ", which trims to the value already stored.
    e.SetModified(false);
    EXPECT_FALSE(e.Set(" ZK "));
    EXPECT_FALSE(e.Modified());
    EXPECT_TRUE(e.Set(QVariant()));
    // The field is already null and a null string also counts as null, so the callback stays at
    // two calls.
    EXPECT_FALSE(e.Set(QString()));
    EXPECT_EQ(told, QStringList({"ZK", ""}));
}

TEST(TMEWeldersExamTest, ExpirationIsTwentyFourCalendarMonths)
{
    TOneFieldExam e;
    const QTime t(10, 30);
    EXPECT_EQ(e.GetExpirationDate(QDateTime(QDate(2020, 12, 31), t)), QDateTime(QDate(2022, 12, 31), t));
    // 2022 has no 29 February, so the day falls back to the 28th.
    EXPECT_EQ(e.GetExpirationDate(QDateTime(QDate(2020, 2, 29), t)), QDateTime(QDate(2022, 2, 28), t));
}

TEST(TMEWeldersExamTest, NumbersUseTheDecimalCommaWhateverTheLocale)
{
    // Holds the default locale until the end; the checks are EXPECT, not ASSERT, so a failed one
    // still reaches the restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TOneFieldExam e;
    EXPECT_EQ(e.FormatDiameter(60.3), "60,3");
    // No thousands separator: the designation must read back.
    EXPECT_EQ(e.FormatDiameter(1000), "1000,0");
    e.SetDiameterPrecision(2);
    EXPECT_EQ(e.FormatDiameter(8), "8,00");
    // Thickness drops a zero decimal and ignores the diameter precision set above.
    EXPECT_EQ(e.FormatThickness(0.5), "0,5");
    EXPECT_EQ(e.FormatThickness(10), "10");
    EXPECT_EQ(e.FormatThickness(2.5), "2,5");
    QLocale::setDefault(saved);
}

TEST(TMEWeldersExamTest, SafetyGroupAndItsColumn)
{
    const struct
    {
        QVariant Method;
        // Group 0 is a real group with its own column; a null group goes with an empty column
        // name.
        QVariant Norm;
        const char *Field;
    } cases[] = {
        {111, 2, "BEZP630"},         {"311", 1, "BEZP610"},   {21, 3, "BEZP650"},
        {52, 0, "BEZPOSTATNI"},      {QVariant(), QVariant(), ""}, {"1111", QVariant(), ""},
        {"abc", QVariant(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Method.toString().toStdString());
        TOneFieldExam e;
        e.Method = c.Method;
        EXPECT_EQ(e.SafetyNorm(), c.Norm);
        EXPECT_EQ(e.SafetyFieldName(), c.Field);
    }
}

TEST(TMEWeldersExamTest, TranslationHook)
{
    TOneFieldExam e;
    EXPECT_EQ(e.TranslateStr("Plech"), "Plech");
    e.OnTranslateStr = [](QObject *, const QString &AId, QString &AStr) { AStr = AId + "!"; };
    EXPECT_EQ(e.TranslateStr("Plech"), "Plech!");
    // Switching translation off bypasses the hook, which stays installed.
    e.SetEnableTranslation(false);
    EXPECT_EQ(e.TranslateStr("Plech"), "Plech");
}

TEST(TMEWeldersExamTest, LoadFromDBClearsThenReadsTheRow)
{
    TOneFieldExam e;
    e.Set("old");
    e.LoadFromDB(TMapRow({{"ZKOUSKA", " ZK 111 1.1 "}}));
    EXPECT_EQ(e.Field, QVariant("ZK 111 1.1"));
    e.LoadFromDB(TMapRow({{"ZKOUSKA", QVariant()}}));
    EXPECT_TRUE(e.Field.isNull());
    // A null column loads as null, but a row without the column throws.
    EXPECT_THROW(e.LoadFromDB(TMapRow({{"JINY", 1}})), EMEExamColumnError);
}

TEST(TMEWeldersExamTest, OwnerDeletesTheExam)
{
    // Both objects live on the heap because deleting the parent also deletes its children; the
    // QPointer turns null when that happens.
    auto *owner = new QObject;
    QPointer<TOneFieldExam> e = new TOneFieldExam;
    e->setParent(owner);
    delete owner;
    EXPECT_TRUE(e.isNull());
}
