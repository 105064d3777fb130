/*
 * Chooses cell colours from values and paints a marker for selected rows. A delegate set on a
 * column reads the raw value of each cell, passes it with the current time to GetGridStyle, which
 * picks the function for its rule, and turns the style into a background brush. The header works
 * separately: it follows the view's selection model and draws a picture in place of the normal
 * section for a selected row.
 */
#include "core/UMGridStyles.h"

#include "core/UMImages.h"
#include "examrules/UMEExamConvert.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>

namespace {

// False, or an ordinal 0.
bool IsFalseValue(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::Bool)
        return !AValue.toBool();
    return examrules::VarIsOrdinal(AValue) && AValue.toLongLong() == 0;
}

// The day of a date or timestamp value; an invalid date for anything else.
QDate DayOf(const QVariant &AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate();
    case QMetaType::QDateTime:
        return AValue.toDateTime().date();
    default:
        return {};
    }
}

} // namespace

// Null gives the yellow style; false, 0 and the texts "N" or " n " give the red one; anything
// else, such as "A" or 1, stays plain.
TMGridStyle GetcsStyleForPass(const QVariant &AValue)
{
    if (AValue.isNull())
        return TMGridStyle::DontKnow;
    if (IsFalseValue(AValue))
        return TMGridStyle::Neprospel;
    if (AValue.typeId() == QMetaType::QString && AValue.toString().trimmed().compare(u"N", Qt::CaseInsensitive) == 0)
        return TMGridStyle::Neprospel;
    return TMGridStyle::None;
}

// Unlike the rule for passing, this one does not look at text, so "N" stays plain here.
TMGridStyle cxGetStyleForVyhovel(const QVariant &AValue)
{
    if (AValue.isNull())
        return TMGridStyle::DontKnow;
    return IsFalseValue(AValue) ? TMGridStyle::Neprospel : TMGridStyle::None;
}

TMGridStyle cxGetStyleForPlatnost(const QVariant &AValue, const QDateTime &ANow)
{
    // By days: a certificate valid until today is still valid today.
    const QDate day = AValue.isNull() ? QDate() : DayOf(AValue);
    if (!day.isValid())
        return TMGridStyle::None;
    const QDate today = ANow.date();
    if (day < today)
        return TMGridStyle::Error;
    // With today as 1 March 2024 the limit is 30 April: 29 February is red, 1 March to 29 April
    // are yellow, and 30 April is plain again.
    if (day < today.addDays(60))
        return TMGridStyle::DontKnow;
    return TMGridStyle::None;
}

TMGridStyle cxGetStyleForDate2Years(const QVariant &AValue, const QDateTime &ANow)
{
    // A missing date is marked yellow here, whereas the validity rule leaves it plain. A value
    // that is not a date at all stays plain in both.
    if (AValue.isNull())
        return TMGridStyle::DontKnow;
    const QDate day = DayOf(AValue);
    // Two whole years have passed once the same day two years on is reached
    // (a 29 February counts from 28 February of a common year).
    if (day.isValid() && day <= ANow.date().addYears(-2))
        return TMGridStyle::Error;
    return TMGridStyle::None;
}

// Text that reads as a number counts as one: "12" is plain, while "abc", 0, -5 and null are
// yellow.
TMGridStyle cxGetStyleForLocalWelderID(const QVariant &AValue)
{
    bool ok = false;
    const qint64 id = AValue.toLongLong(&ok);
    return AValue.isNull() || !ok || id < 1 ? TMGridStyle::DontKnow : TMGridStyle::None;
}

TMGridStyle cxGetStyleForMissing(const QVariant &AValue)
{
    return AValue.isNull() ? TMGridStyle::DontKnow : TMGridStyle::None;
}

TMGridStyle GetGridStyle(TMGridStyleRule ARule, const QVariant &AValue, const QDateTime &ANow)
{
    switch (ARule) {
    case TMGridStyleRule::Pass:
        return GetcsStyleForPass(AValue);
    case TMGridStyleRule::Vyhovel:
        return cxGetStyleForVyhovel(AValue);
    case TMGridStyleRule::Platnost:
        return cxGetStyleForPlatnost(AValue, ANow);
    case TMGridStyleRule::Date2Years:
        return cxGetStyleForDate2Years(AValue, ANow);
    case TMGridStyleRule::LocalWelderID:
        return cxGetStyleForLocalWelderID(AValue);
    case TMGridStyleRule::Missing:
        return cxGetStyleForMissing(AValue);
    }
    // Reached only by a value outside the listed rules; a new rule needs its own case above, or
    // its cells stay uncoloured.
    return TMGridStyle::None;
}

QBrush GridStyleBrush(TMGridStyle AStyle)
{
    switch (AStyle) {
    case TMGridStyle::Error:
    case TMGridStyle::Neprospel:
        return QBrush(Qt::red);
    case TMGridStyle::DontKnow:
        return QBrush(Qt::yellow);
    case TMGridStyle::None:
    case TMGridStyle::Default:
        break;
    }
    // A default brush has the style Qt::NoBrush, by which initStyleOption knows to leave the
    // background alone.
    return QBrush();
}

// ---------------------------------------------------------------- delegate

TMGridStyleDelegate::TMGridStyleDelegate(TMGridStyleRule ARule, QObject *AParent)
    : QStyledItemDelegate(AParent), Now([] { return QDateTime::currentDateTime(); }), FRule(ARule)
{
}

TMGridStyle TMGridStyleDelegate::StyleOf(const QModelIndex &AIndex) const
{
    // The edit role is asked for because the rules depend on the type of the value, which
    // formatted display text would hide. The clock is a replaceable member, and an empty one falls
    // back to the system time.
    return GetGridStyle(FRule, AIndex.data(Qt::EditRole), Now ? Now() : QDateTime::currentDateTime());
}

void TMGridStyleDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
    // The base class must run first: it fills the option from the model, including a background of
    // the model's own, which is then replaced only when the rule gives a colour.
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    const QBrush brush = GridStyleBrush(StyleOf(AIndex));
    if (brush.style() != Qt::NoBrush)
        AOption->backgroundBrush = brush;
}

TMGridStyleDelegate *SetGridColumnStyle(QAbstractItemView &AView, int AColumn, TMGridStyleRule ARule)
{
    // A view does not take ownership of its delegates, so the view is made the parent and the
    // delegate is destroyed with it.
    auto *delegate = new TMGridStyleDelegate(ARule, &AView);
    AView.setItemDelegateForColumn(AColumn, delegate);
    return delegate;
}

// --------------------------------------------------------- row indicator

bool DrawSelectedIndicator(QPainter &APainter, const QRect &ACell, bool ASelected, const QPalette &APalette)
{
    if (!ASelected)
        return false;
    // The caller skips the normal section painting when this returns true, so the background has
    // to be filled here.
    APainter.fillRect(ACell, APalette.button());
    const QSize size(16, 16);
    const QPixmap picture = MainImage(imgPrinting).pixmap(size);
    QRect target(QPoint(), size);
    target.moveCenter(ACell.center());
    APainter.drawPixmap(target, picture);
    return true;
}

TMSelectedIndicatorHeader::TMSelectedIndicatorHeader(QWidget *AParent) : QHeaderView(Qt::Vertical, AParent) {}

void TMSelectedIndicatorHeader::setSelectionModel(QItemSelectionModel *ASelectionModel)
{
    // Has to happen before the base call, after which selectionModel() already answers the new
    // model. Otherwise the old model would go on triggering repaints, and setting the same model
    // twice would connect it twice.
    if (selectionModel())
        disconnect(selectionModel(), &QItemSelectionModel::selectionChanged, this, nullptr);
    QHeaderView::setSelectionModel(ASelectionModel);
    // The indicator follows the selection, which a plain header does not
    // watch.
    if (ASelectionModel)
        connect(ASelectionModel, &QItemSelectionModel::selectionChanged, this, [this] { viewport()->update(); });
}

void TMSelectedIndicatorHeader::paintSection(QPainter *APainter, const QRect &ARect, int ALogicalIndex) const
{
    const QItemSelectionModel *selection = selectionModel();
    // A row counts as selected only when all its cells are, so a single selected cell does not
    // bring up the picture. Without a selection model every section is painted the normal way.
    const bool selected = selection && selection->isRowSelected(ALogicalIndex, rootIndex());
    if (!DrawSelectedIndicator(*APainter, ARect, selected, palette()))
        QHeaderView::paintSection(APainter, ARect, ALogicalIndex);
}
