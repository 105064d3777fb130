/*
 * Shows a tool window with a grid of printable characters and copies the selected one to the
 * clipboard. The constructor fills the grid once, giving each cell its character as text and its
 * code as data; SetSelectedChar searches the codes, SelectedChar returns the text. GCharMap holds
 * the single open window: ShowCharMap creates it or brings it forward, and CloseCharMap deletes
 * it.
 */
#include "core/UCharMap.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The open map.
QPointer<TFormCharMap> GCharMap;

constexpr int MapColumns = 16;

// The blocks the map offers: Latin with its accents, Greek, punctuation,
// letter-like symbols, arrows, mathematical and technical signs.
constexpr std::pair<char32_t, char32_t> MapRanges[] = {
    {0x0021, 0x007E}, {0x00A1, 0x017F}, {0x0391, 0x03C9}, {0x2010, 0x205E},
    {0x2100, 0x214F}, {0x2190, 0x21FF}, {0x2200, 0x22FF}, {0x2300, 0x23FF},
};

} // namespace

TFormCharMap::TFormCharMap(QWidget *AOwner)
    : TFormZuvuBase(AOwner)
{
    // A tool window stays above the window that owns it.
    setWindowFlags(Qt::Tool);
    // Closing destroys the window, so a pointer from ShowCharMap must not be used afterwards;
    // CharMap then returns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Mapa znaků"));

    JvCharMap1 = new QTableWidget(this);
    JvCharMap1->setObjectName(QStringLiteral("JvCharMap1"));
    JvCharMap1->setColumnCount(MapColumns);
    JvCharMap1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvCharMap1->setSelectionMode(QAbstractItemView::SingleSelection);
    JvCharMap1->horizontalHeader()->hide();
    JvCharMap1->verticalHeader()->hide();
    JvCharMap1->horizontalHeader()->setDefaultSectionSize(28);
    JvCharMap1->verticalHeader()->setDefaultSectionSize(28);
    QFont font = JvCharMap1->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    JvCharMap1->setFont(font);
    int cell = 0;
    for (const auto &[first, last] : MapRanges)
        for (char32_t code = first; code <= last; ++code) {
            // Skipped codes, such as the soft hyphen U+00AD, do not advance the cell counter and
            // so leave no gaps.
            if (!QChar::isPrint(code))
                continue;
            // A row must exist before setItem can fill it. Cell 16 raises the row count to 2 and
            // lands in row 1, column 0.
            if (cell % MapColumns == 0)
                JvCharMap1->setRowCount(cell / MapColumns + 1);
            auto *item = new QTableWidgetItem(QString::fromUcs4(&code, 1));
            item->setData(Qt::UserRole, uint(code));
            item->setTextAlignment(Qt::AlignCenter);
            // Pads to four hexadecimal digits: code 0x41 gives U+0041.
            item->setToolTip(QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
            JvCharMap1->setItem(cell / MapColumns, cell % MapColumns, item);
            ++cell;
        }
    connect(JvCharMap1, &QTableWidget::itemDoubleClicked, this, [this] { actnCopyExecute(); });

    actnCopy = new QAction(QStringLiteral("&Kopírovat"), this);
    actnCopy->setObjectName(QStringLiteral("actnCopy"));
    connect(actnCopy, &QAction::triggered, this, &TFormCharMap::actnCopyExecute);
    ActnClose = new QAction(QStringLiteral("&Zavřít"), this);
    ActnClose->setObjectName(QStringLiteral("ActnClose"));
    connect(ActnClose, &QAction::triggered, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QAction *action : {actnCopy, ActnClose}) {
        auto *button = new QPushButton(action->text(), this);
        // Buttons trigger the actions, so a click and the action itself take the same path.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(JvCharMap1);
    layout->addLayout(buttons);
    resize(MapColumns * 28 + 60, 360);
}

TFormCharMap::~TFormCharMap()
{
    // Cleared here so that CharMap already returns null while the base classes are being
    // destroyed.
    if (GCharMap == this)
        GCharMap = nullptr;
}

QString TFormCharMap::SelectedChar() const
{
    const QTableWidgetItem *item = JvCharMap1->currentItem();
    // An item can stay current after its selection is cleared, so both are checked.
    return item && item->isSelected() ? item->text() : QString();
}

bool TFormCharMap::SetSelectedChar(char32_t ACode)
{
    for (int row = 0; row < JvCharMap1->rowCount(); ++row)
        for (int column = 0; column < JvCharMap1->columnCount(); ++column) {
            QTableWidgetItem *item = JvCharMap1->item(row, column);
            // The last row may be only partly filled, and its empty cells have no item.
            if (item && item->data(Qt::UserRole).toUInt() == uint(ACode)) {
                JvCharMap1->setCurrentItem(item);
                return true;
            }
        }
    return false;
}

void TFormCharMap::actnCopyExecute()
{
    const QString text = SelectedChar();
    // With nothing selected the clipboard keeps its content.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

TFormCharMap *ShowCharMap(QWidget *AOwner)
{
    if (!GCharMap) {
        // AOwner counts only when the window is created; later calls keep the first owner.
        GCharMap = new TFormCharMap(AOwner);
        GCharMap->FormCreate();
    }
    GCharMap->show();
    GCharMap->raise();
    GCharMap->activateWindow();
    return GCharMap;
}

bool CloseCharMap()
{
    if (!GCharMap)
        return false;
    // Deleted at once instead of closed, so the window is gone when this returns.
    delete GCharMap.data();
    GCharMap = nullptr;
    return true;
}

TFormCharMap *CharMap()
{
    return GCharMap;
}
