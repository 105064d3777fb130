// The colouring rules of the grids as tables of (value, now) → style, the
// backgrounds of the styles, a column that uses one rule, and the row
// indicator of selected rows.
#include "core/UMGridStyles.h"

#include "core/CoreTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

namespace {

class GridStylesTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, as the views made in the tests need a widget
    // application.
    static void SetUpTestSuite() { EnsureWidgetApp(); }
};

// A fixed clock keeps the date rules independent of the day the tests run. Its afternoon hour also
// shows where a rule compares dates and not times.
const QDateTime cNow(QDate(2024, 5, 15), QTime(14, 30));

TEST_F(GridStylesTest, PassAndVyhovelRules)
{
    // The two rules differ in one row: the text N fails under Pass and means nothing to Vyhovel.
    // Null, typed or not, is unknown rather than failed, and a number fails at zero whatever its
    // integer type.
    const struct
    {
        QVariant Value;
        TMGridStyle Pass;
        TMGridStyle Vyhovel;
    } cases[] = {
        {QVariant(), TMGridStyle::DontKnow, TMGridStyle::DontKnow},
        {QVariant(QMetaType::fromType<bool>()), TMGridStyle::DontKnow, TMGridStyle::DontKnow}, // a typed Null
        {false, TMGridStyle::Neprospel, TMGridStyle::Neprospel},
        {true, TMGridStyle::None, TMGridStyle::None},
        {0, TMGridStyle::Neprospel, TMGridStyle::Neprospel},
        {qint64(0), TMGridStyle::Neprospel, TMGridStyle::Neprospel},
        {1, TMGridStyle::None, TMGridStyle::None},
        {QStringLiteral("N"), TMGridStyle::Neprospel, TMGridStyle::None},
        {QStringLiteral("A"), TMGridStyle::None, TMGridStyle::None},
        {QStringLiteral("0"), TMGridStyle::None, TMGridStyle::None}, // a text is no ordinal
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetcsStyleForPass(c.Value), c.Pass) << c.Value.toString().toStdString();
        EXPECT_EQ(cxGetStyleForVyhovel(c.Value), c.Vyhovel) << c.Value.toString().toStdString();
    }
}

TEST_F(GridStylesTest, PlatnostRule)
{
    const QDate today = cNow.date();
    // From 15 May 2024 the warning runs to day 59, 13 July; day 60, 14 July, gets no style.
    // Yesterday at 23:59 is already an error, as only the date counts, and a text that is no date
    // is left alone.
    const struct
    {
        QVariant Value;
        TMGridStyle Style;
    } cases[] = {
        {QVariant(), TMGridStyle::None},                      // unchanged
        {today.addDays(-1), TMGridStyle::Error},              // yesterday
        {today, TMGridStyle::DontKnow},                       // valid until the end of today
        {today.addDays(30), TMGridStyle::DontKnow},
        {today.addDays(59), TMGridStyle::DontKnow},
        {today.addDays(60), TMGridStyle::None},
        {QDateTime(today.addDays(-1), QTime(23, 59)), TMGridStyle::Error},
        {QDateTime(today.addDays(30), QTime(0, 0)), TMGridStyle::DontKnow},
        {QStringLiteral("nesmysl"), TMGridStyle::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cxGetStyleForPlatnost(c.Value, cNow), c.Style) << c.Value.toString().toStdString();
}

TEST_F(GridStylesTest, Date2YearsRule)
{
    // Two years after 15 May 2022 is the very day of cNow, so it is an error; 16 May 2022 is a day
    // short. The entry at 23:00 lies later in the day than cNow's 14:30 and still counts, as times
    // are ignored. Null gives DontKnow here, unlike in the Platnost rule.
    const struct
    {
        QVariant Value;
        QDateTime Now;
        TMGridStyle Style;
    } cases[] = {
        {QVariant(), cNow, TMGridStyle::DontKnow},
        {QDate(2022, 5, 15), cNow, TMGridStyle::Error},       // two whole years to the day
        {QDate(2022, 5, 16), cNow, TMGridStyle::None},        // one day short
        {QDate(2020, 1, 1), cNow, TMGridStyle::Error},
        {QDate(2024, 5, 15), cNow, TMGridStyle::None},
        {QDate(2022, 2, 28), QDateTime(QDate(2024, 2, 29), QTime(8, 0)), TMGridStyle::Error},
        {QDate(2022, 3, 1), QDateTime(QDate(2024, 2, 29), QTime(8, 0)), TMGridStyle::None},
        {QDateTime(QDate(2022, 5, 15), QTime(23, 0)), cNow, TMGridStyle::Error},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cxGetStyleForDate2Years(c.Value, c.Now), c.Style) << c.Value.toString().toStdString();
}

TEST_F(GridStylesTest, WelderRules)
{
    // Welders created here carry IDs of 0 or below until the national body
    // gives them one; a welder without a card has no card number.
    const struct
    {
        TMGridStyleRule Rule;
        QVariant Value;
        TMGridStyle Style;
    } cases[] = {
        {TMGridStyleRule::LocalWelderID, qint64(-11), TMGridStyle::DontKnow},
        {TMGridStyleRule::LocalWelderID, qint64(0), TMGridStyle::DontKnow},
        {TMGridStyleRule::LocalWelderID, QVariant(), TMGridStyle::DontKnow},
        {TMGridStyleRule::LocalWelderID, qint64(11), TMGridStyle::None},
        {TMGridStyleRule::LocalWelderID, qint64(123456789012), TMGridStyle::None},
        {TMGridStyleRule::Missing, QVariant(), TMGridStyle::DontKnow},
        {TMGridStyleRule::Missing, QStringLiteral("1-123456"), TMGridStyle::None},
    };
    // The ID 123456789012 does not fit in 32 bits: cut to an int it would become -1097262572 and
    // be taken for a local one. The rule has to compare it as a 64-bit number.
    for (const auto &c : cases)
        EXPECT_EQ(GetGridStyle(c.Rule, c.Value, cNow), c.Style) << c.Value.toString().toStdString();
}

TEST_F(GridStylesTest, StyleBackgrounds)
{
    // Error and Neprospel look the same although the rules keep them apart. None and Default give
    // no brush, so the cell keeps the background it would have had.
    EXPECT_EQ(GridStyleBrush(TMGridStyle::Error).color(), QColor(Qt::red));
    EXPECT_EQ(GridStyleBrush(TMGridStyle::Neprospel).color(), QColor(Qt::red));
    EXPECT_EQ(GridStyleBrush(TMGridStyle::DontKnow).color(), QColor(Qt::yellow));
    EXPECT_EQ(GridStyleBrush(TMGridStyle::None).style(), Qt::NoBrush);
    EXPECT_EQ(GridStyleBrush(TMGridStyle::Default).style(), Qt::NoBrush);
}

// The delegate's look of a cell, as the view asks for it.
class TTestDelegate : public TMGridStyleDelegate
{
public:
    using TMGridStyleDelegate::initStyleOption;
    using TMGridStyleDelegate::TMGridStyleDelegate;
};

TEST_F(GridStylesTest, AColumnUsesItsRuleOnTheStoredValue)
{
    QStandardItemModel model(3, 2);
    const QDate today = cNow.date();
    model.setData(model.index(0, 1), today.addDays(-1), Qt::EditRole);
    model.setData(model.index(1, 1), today.addDays(30), Qt::EditRole);
    model.setData(model.index(2, 1), today.addYears(1), Qt::EditRole);

    QTableView view;
    view.setModel(&model);
    // The view is the parent of the new delegate and so deletes it; column 0, given no rule, keeps
    // none.
    TMGridStyleDelegate *installed = SetGridColumnStyle(view, 1, TMGridStyleRule::Platnost);
    EXPECT_EQ(view.itemDelegateForColumn(1), installed);
    EXPECT_EQ(installed->parent(), &view);
    EXPECT_EQ(view.itemDelegateForColumn(0), nullptr);

    // A second delegate lets the style option be read directly, without painting. Its Now returns
    // cNow, on which the expected colours rest.
    TTestDelegate delegate(TMGridStyleRule::Platnost);
    delegate.Now = [] { return cNow; };
    const QColor expected[] = {QColor(Qt::red), QColor(Qt::yellow)};
    for (int row = 0; row < 2; ++row) {
        QStyleOptionViewItem option;
        delegate.initStyleOption(&option, model.index(row, 1));
        EXPECT_EQ(option.backgroundBrush.color(), expected[row]) << row;
    }
    QStyleOptionViewItem option;
    delegate.initStyleOption(&option, model.index(2, 1));
    EXPECT_EQ(option.backgroundBrush.style(), Qt::NoBrush);
}

// The bounding box of the pixels that differ from ABackground.
QRect PaintedBox(const QImage &AImage, QRgb ABackground)
{
    // Starts as a null rectangle, which gives way to the first differing pixel, so an untouched
    // image returns an invalid box.
    QRect box;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixel(x, y) != ABackground)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(GridStylesTest, SelectedRowIndicatorIsCentredInItsCell)
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    // The cell lies away from the origin, so drawing that ignored its position would show in the
    // box.
    const QRect cell(10, 20, 40, 24);

    QImage image(80, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_FALSE(DrawSelectedIndicator(painter, cell, false, palette));
    }
    EXPECT_FALSE(PaintedBox(image, qRgb(255, 255, 255)).isValid()); // nothing painted

    {
        QPainter painter(&image);
        EXPECT_TRUE(DrawSelectedIndicator(painter, cell, true, palette));
    }
    EXPECT_EQ(PaintedBox(image, qRgb(255, 255, 255)), cell); // the whole cell filled
    // The copy moves the origin to the cell's corner, so picture is in cell coordinates. Whatever
    // differs from the palette's Button colour belongs to it.
    const QRect picture = PaintedBox(image.copy(cell), QColor(200, 200, 200).rgb());
    ASSERT_TRUE(picture.isValid());
    EXPECT_LE(picture.width(), 16);
    EXPECT_LE(picture.height(), 16);
    // Centred: the 16-pixel square around the cell's centre holds it.
    QRect square(QPoint(), QSize(16, 16));
    // The centre of a 40 by 24 cell is (19, 11), so the square covers x 12 to 27 and y 4 to 19.
    square.moveCenter(QRect(QPoint(), cell.size()).center());
    EXPECT_TRUE(square.contains(picture)) << picture.x() << "," << picture.y();
}

TEST_F(GridStylesTest, IndicatorHeaderFollowsTheSelection)
{
    QStandardItemModel model(3, 1);
    QTableView view;
    auto *header = new TMSelectedIndicatorHeader(&view);
    view.setVerticalHeader(header);
    view.setModel(&model);
    view.resize(200, 150);

    // True when the row's part of the header looks exactly as DrawSelectedIndicator paints a
    // selected row. Both images are RGB32, so their pixels compare directly.
    const auto indicator = [&](int ARow) {
        const QImage shot = header->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect cell(0, header->sectionViewportPosition(ARow), header->width(), header->sectionSize(ARow));
        const QImage expected = [&] {
            QImage image(shot.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            DrawSelectedIndicator(painter, cell, true, header->palette());
            return image.copy(cell);
        }();
        return shot.copy(cell) == expected;
    };
    view.selectRow(1);
    EXPECT_TRUE(indicator(1));
    EXPECT_FALSE(indicator(0));
    // Selecting another row replaces the selection, so the header must repaint both rows: the
    // picture appears in row 2 and goes from row 1.
    view.selectRow(2);
    EXPECT_TRUE(indicator(2));
    EXPECT_FALSE(indicator(1));
}

} // namespace
