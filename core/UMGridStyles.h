#pragma once
// The colouring rules of the data forms' grids: exam results, validity
// dates and dates that must not be older than two years. Each rule is a
// pure function of the cell's value and the current time that answers a
// style; the style gives the cell's background. A grid column takes one
// rule through TMGridStyleDelegate (SetGridColumnStyle), and the row
// indicator of a grid marks the selected rows with TMSelectedIndicatorHeader.

#include <QBrush>
#include <QDateTime>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

class QAbstractItemView;
class QPainter;

// The styles of the forms' style repository.
enum class TMGridStyle {
    None,      // the cell keeps its own look
    Error,     // red: expired, too old
    Neprospel, // red: failed
    DontKnow,  // yellow: not given yet, expires soon
    Default,
};

// Exam passed: Null → DontKnow; Boolean False, an ordinal 0 or the text N →
// Neprospel; anything else None.
TMGridStyle GetcsStyleForPass(const QVariant &AValue);
// Vyhověl: Null → DontKnow; False (or an ordinal 0) → Neprospel.
TMGridStyle cxGetStyleForVyhovel(const QVariant &AValue);
// A valid-until date, compared by days: Null → None (unchanged); before
// today → Error; before today + 60 days → DontKnow. A value that is no date
// → None.
TMGridStyle cxGetStyleForPlatnost(const QVariant &AValue, const QDateTime &ANow);
// Null → DontKnow; two or more whole years before today → Error.
TMGridStyle cxGetStyleForDate2Years(const QVariant &AValue, const QDateTime &ANow);

// A welder the national body does not know yet (no ID, or a local ID below
// 1) → DontKnow.
TMGridStyle cxGetStyleForLocalWelderID(const QVariant &AValue);
// A value not given (Null) → DontKnow.
TMGridStyle cxGetStyleForMissing(const QVariant &AValue);

// The rules by kind, for a column that names its rule.
enum class TMGridStyleRule { Pass, Vyhovel, Platnost, Date2Years, LocalWelderID, Missing };
TMGridStyle GetGridStyle(TMGridStyleRule ARule, const QVariant &AValue, const QDateTime &ANow);

// The background of a style: Error and Neprospel red, DontKnow yellow, the
// others no brush (the cell's normal background).
QBrush GridStyleBrush(TMGridStyle AStyle);

// Paints a column's cells with the background its rule gives the cell's
// value (the model's edit role: the stored value, not its display text).
class TMGridStyleDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TMGridStyleDelegate(TMGridStyleRule ARule, QObject *AParent = nullptr);

    TMGridStyleRule Rule() const { return FRule; }
    // The style the rule gives the cell at AIndex now.
    TMGridStyle StyleOf(const QModelIndex &AIndex) const;

    // The current time of the rules (the clock unless replaced).
    std::function<QDateTime()> Now;

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override;

private:
    TMGridStyleRule FRule;
};

// "Column AColumn of AView uses rule ARule": installs a delegate owned by
// the view (in place of the column's own delegate) and answers it.
TMGridStyleDelegate *SetGridColumnStyle(QAbstractItemView &AView, int AColumn, TMGridStyleRule ARule);

// The row indicator of a selected row: fills the cell with APalette's
// button background and draws the printing picture (imgPrinting) centred
// in it. Answers whether it drew (false and nothing painted for a row that
// is not selected, which keeps its normal look).
bool DrawSelectedIndicator(QPainter &APainter, const QRect &ACell, bool ASelected, const QPalette &APalette);

// A grid's vertical header whose cells of selected rows show the indicator
// of DrawSelectedIndicator; the welder grids use it.
class TMSelectedIndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TMSelectedIndicatorHeader(QWidget *AParent = nullptr);
    void setSelectionModel(QItemSelectionModel *ASelectionModel) override;

protected:
    void paintSection(QPainter *APainter, const QRect &ARect, int ALogicalIndex) const override;
};
