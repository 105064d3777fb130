/*
 * Keeps two spin boxes and a drawn sheet at the same card position and moves that position to and
 * from the settings object. A drag reaches the spin boxes through OnCardMoved, a typed or aligned
 * value reaches the sheet through OffsetChanged, and FSyncing stops either change from echoing
 * back. Save reads the spin boxes, not the sheet. The card size sets the allowed offsets, so it
 * has to be applied before a position.
 */
#include "core/UAppSettingsCardPages.h"

#include "core/base/UWendlorRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------------------
// TMCardCanvas

TMCardCanvas::TMCardCanvas(QWidget *AParent) : QWidget(AParent)
{
    // With the size fixed, one widget pixel stays one millimetre, and mouse coordinates serve as
    // offsets without scaling.
    setFixedSize(SheetWidth, SheetHeight);
    setCursor(Qt::SizeAllCursor);
}

// A wider or taller card lowers the largest offset, so the old position is clamped again: a 105
// wide card at left 105 moves to 62 when it becomes 148 wide. OnCardMoved is not called; the
// caller has to bring the spin boxes in line.
void TMCardCanvas::SetCardSize(const QSize &AValue)
{
    FCardSize = AValue;
    FCardPos = Clamped(FCardPos);
    update();
}

void TMCardCanvas::SetCardPos(const QPoint &AValue)
{
    FCardPos = Clamped(AValue);
    update();
}

QPoint TMCardCanvas::Clamped(const QPoint &APos) const
{
    // std::clamp needs a lower bound that is not above the upper one. The inner std::max ensures
    // this even for a card so large that MaxLeft or MaxTop falls below MinOffset. A 105 wide card
    // gets -20 to 105.
    return {std::clamp(APos.x(), MinOffset, std::max(MinOffset, MaxLeft())),
            std::clamp(APos.y(), MinOffset, std::max(MinOffset, MaxTop()))};
}

void TMCardCanvas::paintEvent(QPaintEvent *AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(QColor(0, 120, 215, 40));
    // A one pixel pen draws the right and bottom lines just outside the rectangle, so it is shrunk
    // by one to keep the outline within the card's own millimetres.
    painter.drawRect(QRect(FCardPos, FCardSize).adjusted(0, 0, -1, -1));
}

void TMCardCanvas::mousePressEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(AEvent);
    const QPoint at = AEvent->position().toPoint();
    // A press outside the card moves the card's corner there at once.
    FDragOffset = QRect(FCardPos, FCardSize).contains(at) ? at - FCardPos : QPoint();
    FDragging = true;
    // The press counts as the first move. Inside the card the offset leads back to the same
    // position: with the card at 10, 20 a press at 30, 50 stores 20, 30 and nothing moves. Outside
    // it the offset is zero and the corner goes to the pointer.
    mouseMoveEvent(AEvent);
}

void TMCardCanvas::mouseMoveEvent(QMouseEvent *AEvent)
{
    if (!FDragging)
        return QWidget::mouseMoveEvent(AEvent);
    const QPoint pos = Clamped(AEvent->position().toPoint() - FDragOffset);
    // Dragging on against a limit gives the same clamped position, so it neither repaints nor
    // calls OnCardMoved.
    if (pos == FCardPos)
        return;
    FCardPos = pos;
    update();
    if (OnCardMoved)
        OnCardMoved(FCardPos);
}

void TMCardCanvas::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        FDragging = false;
    QWidget::mouseReleaseEvent(AEvent);
}

// ---------------------------------------------------------------------------
// TFrameSetAppCards

TFrameSetAppCards::TFrameSetAppCards(TCardKind AKind, TWendlorRegistry &ARegistry, QWidget *AParent)
    : QWidget(AParent), FKind(AKind), FRegistry(ARegistry)
{
    const bool workers = FKind == ckDelnici;
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(Caption(), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);

    auto *toolBar = new QToolBar(workers ? QStringLiteral("Zaškolení") : QStringLiteral("Přezkoušení bezpečnost"), this);
    auto addAction = [&](const QString &ACaption, const QString &AHint, void (TFrameSetAppCards::*AMethod)()) {
        QAction *action = toolBar->addAction(ACaption);
        action->setToolTip(AHint);
        action->setStatusTip(AHint);
        connect(action, &QAction::triggered, this, AMethod);
        return action;
    };
    ActionAlignLeft = addAction(QStringLiteral("Zarovnat vlevo"), QStringLiteral("Zarovnat kartičku vlevo"),
                                &TFrameSetAppCards::AlignLeft);
    ActionAlignCenter = addAction(QStringLiteral("Zarovnat na střed"), QStringLiteral("Zarovnat kartičku na střed"),
                                  &TFrameSetAppCards::AlignCenter);
    ActionAlignRight = addAction(QStringLiteral("Zarovnat vpravo"), QStringLiteral("Zarovnat kartičku vpravo"),
                                 &TFrameSetAppCards::AlignRight);
    layout->addWidget(toolBar);

    auto *offsets = new QGridLayout;
    // Both spin boxes share one slot, which reads both values, so it need not know which one
    // changed. Their range is Qt's default, 0 to 99, until SetCardSize sets it.
    auto makeSpin = [this]() {
        auto *spin = new QSpinBox(this);
        spin->setSuffix(QStringLiteral(" mm"));
        connect(spin, &QSpinBox::valueChanged, this, &TFrameSetAppCards::OffsetChanged);
        return spin;
    };
    FLeftLabel = new QLabel(workers ? QStringLiteral("Posun vpravo mm:") : QStringLiteral("Posun vpravo"), this);
    FTopLabel = new QLabel(workers ? QStringLiteral("Posun dolu mm:") : QStringLiteral("Posun dolu"), this);
    seLeft = makeSpin();
    seTop = makeSpin();
    FLeftLabel->setBuddy(seLeft);
    FTopLabel->setBuddy(seTop);
    offsets->addWidget(FLeftLabel, 0, 0);
    offsets->addWidget(seLeft, 0, 1);
    offsets->addWidget(FTopLabel, 1, 0);
    offsets->addWidget(seTop, 1, 1);
    offsets->setColumnStretch(2, 1);
    layout->addLayout(offsets);

    Canvas = new TMCardCanvas(this);
    Canvas->OnCardMoved = [this](const QPoint &APos) { CardMoved(APos); };
    layout->addWidget(Canvas);

    cbA4 = new QCheckBox(QStringLiteral("Tisknout jako formát A4"), this);
    connect(cbA4, &QCheckBox::toggled, this, &TFrameSetAppCards::UpdateEnabled);
    layout->addWidget(cbA4);
    if (workers) {
        cbRotated = new QCheckBox(QStringLiteral("Tisknout na výšku"), this);
        connect(cbRotated, &QCheckBox::toggled, this, &TFrameSetAppCards::RotatedChanged);
        layout->addWidget(cbRotated);
    }
    layout->addStretch(1);
    // The new, unchecked box has sent no toggled signal, so the position controls are disabled
    // here by hand.
    UpdateEnabled();
}

QString TFrameSetAppCards::Caption() const
{
    return FKind == ckPeriody ? QStringLiteral("Nastavní kartiček přezkoušení bezpečnosti")
                              : QStringLiteral("Nastavení kartiček zaškolených pracovníků");
}

QSize TFrameSetAppCards::CardSizeFor(TCardKind AKind, bool ARotated)
{
    // The safety exam card always stands upright; the worker card lies on its side unless it is
    // turned.
    return AKind == ckPeriody || ARotated ? QSize(105, 148) : QSize(148, 105);
}

void TFrameSetAppCards::SetCardSize(const QSize &ASize)
{
    // The canvas gets the size first because MaxLeft and MaxTop are computed from it.
    Canvas->SetCardSize(ASize);
    // The ranges follow the card, so that a turned card cannot be placed
    // past the sheet's edge nor be cut short by the other card's range.
    const QSignalBlocker blockLeft(seLeft), blockTop(seTop);
    // setRange may cut the current value. Signals are blocked so that OffsetChanged does not run
    // while the other spin box still has its old range. A 148 x 105 card gets -20 to 62 and -20 to
    // 192.
    seLeft->setRange(TMCardCanvas::MinOffset, Canvas->MaxLeft());
    seTop->setRange(TMCardCanvas::MinOffset, Canvas->MaxTop());
}

void TFrameSetAppCards::Load()
{
    const bool periody = FKind == ckPeriody;
    const bool rotated = !periody && FRegistry.PrintCardsDelniciRotated();
    FSyncing = true;
    // The ranges must be set before the values: setValue cuts to the current range, and a stored
    // -10 would become 0 under the default one.
    SetCardSize(CardSizeFor(FKind, rotated));
    {
        // Unblocked, setChecked would run RotatedChanged, which centres the card and resets
        // FSyncing in the middle of loading. The blocker accepts the null pointer of the page
        // without this box.
        const QSignalBlocker blockRotated(cbRotated);
        if (cbRotated)
            cbRotated->setChecked(rotated);
    }
    seLeft->setValue(periody ? FRegistry.PrintCardsPeriodyLeft() : FRegistry.PrintCardsDelniciLeft());
    seTop->setValue(periody ? FRegistry.PrintCardsPeriodyTop() : FRegistry.PrintCardsDelniciTop());
    // The spin box signals were ignored while FSyncing was set, so the canvas gets the finished
    // pair once, already cut to the range.
    Canvas->SetCardPos({seLeft->value(), seTop->value()});
    cbA4->setChecked(periody ? FRegistry.PrintCardsPeriodyA4() : FRegistry.PrintCardsDelniciA4());
    FSyncing = false;
    UpdateEnabled();
    FLoaded = true;
}

void TFrameSetAppCards::Save()
{
    if (!FLoaded)
        return;
    if (FKind == ckPeriody) {
        FRegistry.SetPrintCardsPeriodyLeft(seLeft->value());
        FRegistry.SetPrintCardsPeriodyTop(seTop->value());
        FRegistry.SetPrintCardsPeriodyA4(cbA4->isChecked());
    } else {
        FRegistry.SetPrintCardsDelniciLeft(seLeft->value());
        FRegistry.SetPrintCardsDelniciTop(seTop->value());
        FRegistry.SetPrintCardsDelniciA4(cbA4->isChecked());
        FRegistry.SetPrintCardsDelniciRotated(cbRotated->isChecked());
    }
}

void TFrameSetAppCards::AlignLeft()
{
    // Aligns to the sheet's edge, not to the lowest allowed offset of -20. As with the other
    // alignments, setValue leads to OffsetChanged, which moves the drawn card; the top offset
    // stays.
    seLeft->setValue(0);
}

void TFrameSetAppCards::AlignCenter()
{
    // Integer division rounds down: an upright card gets 105 / 2 = 52, a lying one 62 / 2 = 31.
    seLeft->setValue(Canvas->MaxLeft() / 2);
}

void TFrameSetAppCards::AlignRight()
{
    seLeft->setValue(Canvas->MaxLeft());
}

void TFrameSetAppCards::CardMoved(const QPoint &APos)
{
    if (FSyncing)
        return;
    // APos refers to the canvas's own position. Without the flag the first setValue would send the
    // new left with the old top back to the canvas, and APos.y() would then read the old top.
    FSyncing = true;
    seLeft->setValue(APos.x());
    seTop->setValue(APos.y());
    FSyncing = false;
}

void TFrameSetAppCards::OffsetChanged()
{
    if (FSyncing)
        return;
    FSyncing = true;
    Canvas->SetCardPos({seLeft->value(), seTop->value()});
    FSyncing = false;
}

void TFrameSetAppCards::RotatedChanged()
{
    // The turned card is centred on the sheet.
    SetCardSize(CardSizeFor(FKind, cbRotated->isChecked()));
    // SetCardSize has already run, so the limits are those of the turned card: upright gives 52,
    // 74 and lying gives 31, 96. The flag keeps the canvas from seeing the new left with the old
    // top.
    FSyncing = true;
    seLeft->setValue(Canvas->MaxLeft() / 2);
    seTop->setValue(Canvas->MaxTop() / 2);
    Canvas->SetCardPos({seLeft->value(), seTop->value()});
    FSyncing = false;
}

// Disabled controls keep their values, and Save stores them even when A4 is off.
void TFrameSetAppCards::UpdateEnabled()
{
    const bool a4 = cbA4->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(FLeftLabel), static_cast<QWidget *>(FTopLabel),
                       static_cast<QWidget *>(seLeft), static_cast<QWidget *>(seTop), static_cast<QWidget *>(Canvas)})
        w->setEnabled(a4);
    for (QAction *a : {ActionAlignLeft, ActionAlignCenter, ActionAlignRight})
        a->setEnabled(a4);
}
