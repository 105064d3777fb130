/*
 * Checks the data that identify a welder: the ID, the three-part card number, and the list that
 * holds the persons. IDs and card numbers are verified while they are parsed or set, so a bad
 * value throws before it is stored. Persons in one list are linked by their old ID, and changing
 * the ID of one changes the others that share it. A small in-memory cursor stands in for a
 * database result when the list is loaded from rows.
 */
#include "examrules/UMEWelderPersonData.h"

#include "examrules/UMEExamConvert.h"

#include "ExamTestSupport.h"

#include <gtest/gtest.h>

TEST(TMEWelderIDRecTest, ValidAndInvalidIDs)
{
    // The accepted IDs divide by 11 without a remainder: 242 is 11 * 22, and zero and negative
    // numbers qualify too. The refused 243 and 12 do not. The last value does not fit into 32
    // bits, hence qint64.
    for (qint64 id : {0LL, 242LL, -11LL, 1100000000011LL}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TMEWelderIDRec(id).Value(), id);
    }
    EXPECT_EQ(ErrorOf([] { TMEWelderIDRec(243); }), "Chybné ID svářeče 243");
    // The text parses as a number first and fails the check afterwards, so the message shows 12
    // and not "ID 12".
    EXPECT_EQ(ErrorOf([] { TMEWelderIDRec::FromString("ID 12"); }), "Chybné ID svářeče 12");
    for (const char *text : {"ID 242", "ID242", "  242  ", " ID  242 "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TMEWelderIDRec::FromString(text).Value(), 242);
    }
    // The prefix must be in capitals. "id 242" is therefore a conversion error, which is a
    // different failure from a number that is no valid ID.
    EXPECT_THROW(TMEWelderIDRec::FromString("id 242"), EConvertError);
    EXPECT_THROW(TMEWelderIDRec::FromString(""), EConvertError);
    EXPECT_EQ(TMEWelderIDRec::FormatWelderID(242), "ID 242");
    EXPECT_EQ(TMEWelderIDRec(242).GetAsString(), "ID 242");
    // A default ID is null, which is not the same as the valid ID 0.
    EXPECT_TRUE(TMEWelderIDRec().ToVariant().isNull());
    EXPECT_EQ(TMEWelderIDRec(242).ToVariant(), QVariant(qint64(242)));
}

TEST(TPrukazRecTest, Decode)
{
    // P1 to P3 are compared for the readable texts; for the others Error is the reason given in
    // the message. The total length is checked before the parts: "12-123456-AB" has 12 characters
    // and fails on the limit of 11, while "5-123456-AB" has exactly 11 and gets as far as its
    // third part.
    const struct
    {
        const char *Text;
        bool Ok;
        int P1;
        const char *P2, *P3;
        const char *Error;
    } cases[] = {
        {"5-123456", true, 5, "123456", "", ""},
        {" 12-000001-B ", true, 12, "000001", "B", ""},
        {"5-123456-AB", false, 5, "123456", "", "3 část čísla svářečského průkatu musí mít jeden znak"},
        {"5-12345", false, 5, "", "", "2 část čísla svaářečského průkazu musí mít 6 znaků"},
        {"5", false, 0, "", "", "číslo svářečského průkazu musí sestávat ze 2 nebo 3 částí oddělených pomlčkou"},
        {"5-12-3-4", false, 0, "", "",
         "číslo svářečského průkazu musí sestávat ze 2 nebo 3 částí oddělených pomlčkou"},
        {"12-123456-AB", false, 0, "", "", "číslo průkazu smí mít max. 11 znaků"},
        {"5-12a456", false, 5, "", "", "\"12a456\" není platné celé číslo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        int p1 = 0;
        QString p2;
        QString p3;
        EXPECT_EQ(TPrukazRec::DecodePrukaz(c.Text, p1, p2, p3, false), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(p1, c.P1);
            EXPECT_EQ(p2, c.P2);
            EXPECT_EQ(p3, c.P3);
            continue;
        }
        // The last argument chooses how a failure is reported: false returns false, true throws
        // with the trimmed text and the reason.
        EXPECT_EQ(ErrorOf([&] { TPrukazRec::DecodePrukaz(c.Text, p1, p2, p3, true); }),
                  QString("Chyba při dekódování svářečského průkazu %1:\r\n%2")
                      .arg(QString::fromUtf8(c.Text).trimmed(), QString::fromUtf8(c.Error)));
        // The outputs start with values to prove that a failure sets all three to null, even where
        // the first part was readable, as in "5-12345".
        QVariant v1 = 1, v2 = 2, v3 = 3;
        EXPECT_FALSE(TPrukazRec::DecodePrukaz(c.Text, v1, v2, v3));
        EXPECT_TRUE(v1.isNull() && v2.isNull() && v3.isNull());
    }
    // v3 starts as "x" to show that a card without a third part overwrites it with null.
    QVariant v1, v2, v3 = "x";
    EXPECT_TRUE(TPrukazRec::DecodePrukaz("5-123456", v1, v2, v3));
    EXPECT_EQ(v1, QVariant(5));
    EXPECT_EQ(v2, QVariant("123456"));
    EXPECT_TRUE(v3.isNull());
}

TEST(TPrukazRecTest, EncodeAndSetters)
{
    // The second part is padded with zeros to six digits, and a blank third part disappears
    // together with its hyphen.
    EXPECT_EQ(TPrukazRec::EncodePrukaz(5, "12", ""), "5-000012");
    EXPECT_EQ(TPrukazRec::EncodePrukaz(5, "12", " "), "5-000012");
    EXPECT_EQ(TPrukazRec::EncodePrukaz(12, "345999", "B"), "12-345999-B");
    EXPECT_THROW(TPrukazRec::EncodePrukaz(5, "x", ""), EConvertError);

    TPrukazRec p;
    // The two ends of the range behave differently: a negative number becomes 0, while 100 is
    // refused.
    p.SetPrukaz1(-3);
    EXPECT_EQ(p.Prukaz1(), 0);
    EXPECT_EQ(ErrorOf([&] { p.SetPrukaz1(100); }), "Neplatná první část sv. průkazu. \"100\"");
    p.SetPrukaz2(" 12 ");
    EXPECT_EQ(p.Prukaz2(), "000012");
    EXPECT_EQ(ErrorOf([&] { p.SetPrukaz2("1234567"); }),
              "Druhá část čísla sv. průkazu nemůže být delší než šest znaků. \"1234567\"");
    EXPECT_THROW(p.SetPrukaz2("-12"), EConvertError);
    // The refused values before this line left the earlier "000012" in place.
    EXPECT_EQ(p.Prukaz2(), "000012");
    p.SetPrukaz3(" ");
    EXPECT_EQ(p.Prukaz3(), "");
    EXPECT_EQ(ErrorOf([&] { p.SetPrukaz3("a"); }), "Třetí část čísla sv. průkazu musí být v rozsahu A až Z. \"a\"");
    EXPECT_EQ(ErrorOf([&] { p.SetPrukaz3("AB"); }),
              "Třetí část čísla sv. průkazu nemůže být delší než jeden znak. \"AB\"");
    // The second part is put together from two numbers of three digits each: 345 and 7 give
    // "345007", and the getters split it again.
    EXPECT_EQ(p.SetPrukaz2Ex(345, 7), "345007");
    EXPECT_EQ(p.GetPrukaz2School(), 345);
    EXPECT_EQ(p.GetPrukaz2Number(), 7);
    p.Clear();
    // A cleared card has no second part to split, and the school reads as 0 without an error.
    EXPECT_EQ(p.GetPrukaz2School(), 0);
}

TEST(TPrukazRecTest, NextCardAcrossTheRollOver)
{
    // The last three digits count up within the first three. After 345999 the number returns to
    // 345000 and the letter moves on: none becomes A, B becomes C. Below 999 the letter stays as
    // it is.
    const struct
    {
        int P1;
        const char *P2, *P3;
        const char *Next;
    } cases[] = {
        {12, "345999", "B", "12-345000-C"},
        {12, "345998", "", "12-345999"},
        {12, "345999", "", "12-345000-A"},
        {3, "001000", "", "3-001001"},
        {0, "999999", "Y", "0-999000-Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Next);
        TPrukazRec p;
        p.SetPrukaz1(c.P1);
        p.SetPrukaz2(c.P2);
        p.SetPrukaz3(c.P3);
        const TPrukazRec n = p.Next();
        EXPECT_EQ(TPrukazRec::EncodePrukaz(n.Prukaz1(), n.Prukaz2(), n.Prukaz3()), c.Next);
        // Next() must leave p alone. Had it moved p as well, the increment would now be one card
        // ahead of n.
        ++p;
        EXPECT_EQ(p.Prukaz2(), n.Prukaz2());
    }
    TPrukazRec z;
    z.SetPrukaz2("345999");
    z.SetPrukaz3("Z");
    // The character after Z is "[", and the range check for the letter refuses it, so a card
    // ending in 999 with the letter Z has no successor.
    EXPECT_EQ(ErrorOf([&] { z.Next(); }), "Třetí část čísla sv. průkazu musí být v rozsahu A až Z. \"[\"");
}

TEST(TMEWeldersPersonDataTest, IDCascade)
{
    TMEWeldersPersonData list;
    TMEWelderPersonData *a = list.Add(TMEWelderIDRec(242));
    TMEWelderPersonData *b = list.Add(TMEWelderIDRec(242));
    TMEWelderPersonData *c = list.Add(TMEWelderIDRec(253));
    // Setting the ID on one person carries over to b, which has the same old ID, and leaves c
    // untouched. The old ID stays at 242 as the key for later changes.
    a->SetIDSvarece(qint64(264));
    EXPECT_EQ(a->IDSvarece(), QVariant(qint64(264)));
    EXPECT_EQ(b->IDSvarece(), QVariant(qint64(264)));
    EXPECT_EQ(c->IDSvarece(), QVariant(qint64(253)));
    EXPECT_EQ(a->IDSvareceOld(), QVariant(qint64(242)));
    EXPECT_EQ(b->IDSvareceOld(), QVariant(qint64(242)));
    // The search goes by the old ID: both persons already show 264, yet asking for 242 finds the
    // two of them.
    EXPECT_EQ(list.UpdateAllWeldersID(qint64(242), qint64(275)), 2);
    b->SetIDSvarece(286);
    EXPECT_EQ(a->IDSvarece(), QVariant(qint64(286)));
    EXPECT_EQ(list.FindItemByIDSvareceOld(242), a);
    EXPECT_EQ(list.FindItemByIDSvareceOld(qint64(253)), c);
    // 264 was a current ID for a while but not an old one, so the lookup returns null.
    EXPECT_EQ(list.FindItemByIDSvareceOld(264), nullptr);

    // An invalid ID changes nothing.
    EXPECT_EQ(ErrorOf([&] { a->SetIDSvarece(243); }), "Chybné ID svářeče 243");
    EXPECT_EQ(a->IDSvarece(), QVariant(qint64(286)));
    EXPECT_EQ(ErrorOf([&] { list.Add(TMEWelderIDRec::FromString("ID 243")); }), "Chybné ID svářeče 243");
    // The ID is parsed before Add is entered, so the exception leaves the list with its three
    // persons.
    EXPECT_EQ(list.Count(), 3);
}

TEST(TMEWeldersPersonDataTest, PersonsWithoutAnIDAreNotOnePerson)
{
    TMEWeldersPersonData list;
    TMEWelderPersonData *a = list.Add();
    TMEWelderPersonData *b = list.Add();
    // This tells whether an old ID has been recorded, not whether it has a value. After
    // SetIDSvarece with a null variant it returns false, although the recorded old ID is itself
    // null.
    EXPECT_TRUE(a->IsIDSvareceOldNull());
    a->SetIDSvarece(QVariant());
    b->SetIDSvarece(QVariant());
    EXPECT_FALSE(a->IsIDSvareceOldNull());
    // The first one gets an ID: the other person keeps having none.
    a->SetIDSvarece(242);
    EXPECT_EQ(a->IDSvarece(), QVariant(qint64(242)));
    EXPECT_TRUE(a->IDSvareceOld().isNull());
    EXPECT_TRUE(b->IDSvarece().isNull());
    // Null is not a search key, even though both persons have a null old ID.
    EXPECT_EQ(list.FindItemByIDSvareceOld(QVariant()), nullptr);
}

TEST(TMEWeldersPersonDataTest, SortAndRemoveDuplicates)
{
    TMEWeldersPersonData list;
    int added = 0;
    // The descriptions number the persons in the order they were added: 33 is "1", 11 is "2", the
    // second 33 is "3" and 22 is "4". They show below which of the two equal IDs was kept.
    for (int id : {33, 11, 33, 22})
        list.Add(TMEWelderIDRec(id))->Description = QString::number(++added);
    list.SortByIDSvareceAndRemoveDupl();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->IDSvarece(), QVariant(qint64(11)));
    EXPECT_EQ(list.GetItem(1)->IDSvarece(), QVariant(qint64(22)));
    EXPECT_EQ(list.GetItem(2)->IDSvarece(), QVariant(qint64(33)));
    // Of two persons with the same ID the one added first survives.
    EXPECT_EQ(list.GetItem(2)->Description, "1");

    // Null IDs do not stop the sort; they end up last and all stay.
    TMEWeldersPersonData withNull;
    withNull.Add()->Description = "a";
    withNull.Add(TMEWelderIDRec(22));
    withNull.Add()->Description = "b";
    withNull.Add(TMEWelderIDRec(11));
    withNull.SortByIDSvareceAndRemoveDupl();
    ASSERT_EQ(withNull.Count(), 4);
    EXPECT_EQ(withNull.GetItem(0)->IDSvarece(), QVariant(qint64(11)));
    // Persons with a null ID are not treated as duplicates of each other and keep the order in
    // which they were added.
    EXPECT_EQ(withNull.GetItem(2)->Description, "a");
    EXPECT_EQ(withNull.GetItem(3)->Description, "b");
}

namespace {

// Rows held in memory.
class TListCursor : public IMEDataCursor
{
public:
    // Takes the rows by value and moves them in, so the cursor owns its data and stands on the
    // first row at once.
    explicit TListCursor(QList<QVariantMap> ARows) : FRows(std::move(ARows)) {}
    bool Eof() const override { return FPos >= FRows.size(); }
    void Next() override { ++FPos; }
    // Keeps a missing column apart from a null one: contains() is false just for the missing one,
    // while Value() gives an invalid variant for both. The current row must exist, so this may be
    // called only while Eof() is false.
    bool HasColumn(const QString &AName) const override { return FRows.at(FPos).contains(AName); }
    QVariant Value(const QString &AName) const override { return FRows.at(FPos).value(AName); }

private:
    QList<QVariantMap> FRows;
    qsizetype FPos = 0;
};

} // namespace

TEST(TMEWeldersPersonDataTest, LoadFromRowsAndBirthData)
{
    TMEWeldersPersonData list;
    TListCursor rows({{{"DATUMNAR", QDate(1978, 1, 1)}, {"DATUMNAR1", "ABCDEFG"}, {"IDSVARECE", 242}},
                      {{"DATUMNAR", QVariant()}, {"DATUMNAR1", QVariant()}, {"IDSVARECE", QVariant()}}});
    // The result is the number of rows read. Loading appends, which is why the person from the
    // next cursor is found at index 2.
    EXPECT_EQ(list.LoadFromDB(rows), 2);
    const TMEWelderPersonData *first = list.GetItem(0);
    EXPECT_EQ(first->DatumNarRec().DatumNar, QDate(1978, 1, 1));
    // The second birth field is cut to five characters, so "ABCDEFG" becomes "ABCDE".
    EXPECT_EQ(first->DatumNarRec().DatumNar1, "ABCDE");
    EXPECT_TRUE(first->IsRCOldNull());
    EXPECT_EQ(first->IDSvarece(), QVariant(qint64(242)));
    EXPECT_EQ(first->IDSvareceOld(), QVariant(qint64(242)));
    EXPECT_TRUE(list.GetItem(1)->IDSvareceOld().isNull());

    // A row without the IDSVARECE column is accepted and gives a null ID. Without DATUMNAR1, as in
    // the cursor after this one, loading throws.
    TListCursor withoutID({{{"DATUMNAR", QDate(1980, 5, 5)}, {"DATUMNAR1", "X"}}});
    EXPECT_EQ(list.LoadFromDB(withoutID), 1);
    EXPECT_TRUE(list.GetItem(2)->IDSvarece().isNull());
    TListCursor missing({{{"DATUMNAR", QDate(1980, 5, 5)}}});
    EXPECT_ANY_THROW(list.LoadFromDB(missing));

    TMEWelderPersonData *p = list.Add();
    p->SetRCRec(TMERCRec::Create("7801011240", QLatin1Char('1')));
    // The first birth data set on a person also become the old data. The later SetDatumNarRec
    // changes the current data and leaves the old ones.
    EXPECT_EQ(p->DatumNarRecOld(), p->DatumNarRec());
    EXPECT_EQ(p->GetDisplayName(), "7801011240 - 1");
    EXPECT_EQ(p->RCAsString(), "78.01.01/1240 - 1");
    p->SetDatumNarRec(TMEDatumNarRec::Create(QDate(1990, 2, 2), "QQQQQ"));
    EXPECT_EQ(p->RCRecOld(), TMERCRec::Create("7801011240", QLatin1Char('1')));

    TMEWelderPersonData copy;
    copy.Assign(*p);
    EXPECT_EQ(copy.DatumNarRec(), p->DatumNarRec());
    // Assign copies the values but not the membership: the copy still belongs to no list.
    EXPECT_EQ(copy.Owner(), nullptr);
    copy.Clear();
    EXPECT_TRUE(copy.IsRCOldNull());
    EXPECT_TRUE(copy.IsIDSvareceOldNull());
}

TEST(TPrukazRecTest, CharactersAfterTheNumberAreRefused)
{
    // The lengths are passed explicitly because the texts contain NUL characters, where a plain C
    // string would end. In the last text a NUL stands where the sixth digit belongs.
    for (const QString &text : {QString::fromLatin1("5-3\0\0\0c1", 9), QString::fromLatin1("5\0x-123456", 10),
                                QString::fromLatin1("5-12345\0", 8)}) {
        SCOPED_TRACE(text.toStdString());
        int p1 = 0;
        QString p2;
        QString p3;
        EXPECT_FALSE(TPrukazRec::DecodePrukaz(text, p1, p2, p3, false));
    }
}

TEST(TMEWelderIDRecTest, CharactersAfterTheNumberAreRefused)
{
    EXPECT_THROW(TMEWelderIDRec::FromString(QString::fromLatin1("ID 242\0x", 8)), EConvertError);
    // The length 4 keeps the NUL after 242. A line separator and another digit follow it, and none
    // of this may be skipped to reach a valid ID.
    EXPECT_THROW(TMEWelderIDRec::FromString(QString::fromLatin1("242\0", 4) + QChar(0x2028) + "1"), EConvertError);
}
