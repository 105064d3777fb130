#pragma once
// The two card-position pages of the application settings: an A4 sheet
// (one pixel per millimetre) with the card as a rectangle the user drags,
// the card's left and top edge as spin edits, left / centre / right
// alignment and the "Tisknout jako formát A4" choice; the trained-worker
// page also turns the card ("Tisknout na výšku"). Values are kept in the
// settings object.

#include <QSize>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QSpinBox;
class TWendlorRegistry;

// The sheet with the card on it. The card is moved by dragging it with the
// left mouse button; it may stick out of the sheet by the minimum offset
// on the left and top and never past the right and bottom edge.
class TMCardCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SheetWidth = 210;
    static constexpr int SheetHeight = 297;
    static constexpr int MinOffset = -20;

    explicit TMCardCanvas(QWidget *AParent = nullptr);

    QSize CardSize() const { return FCardSize; }
    void SetCardSize(const QSize &AValue);
    // The card's left and top edge in millimetres.
    QPoint CardPos() const { return FCardPos; }
    // Places the card (kept inside the allowed range); fires no event.
    void SetCardPos(const QPoint &AValue);
    // The largest left and top edge for the current card size.
    int MaxLeft() const { return SheetWidth - FCardSize.width(); }
    int MaxTop() const { return SheetHeight - FCardSize.height(); }

    // The user moved the card.
    std::function<void(const QPoint &)> OnCardMoved;

    QSize sizeHint() const override { return {SheetWidth, SheetHeight}; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    QPoint Clamped(const QPoint &APos) const;

    QSize FCardSize{105, 148};
    QPoint FCardPos;
    bool FDragging = false;
    QPoint FDragOffset;
};

class TFrameSetAppCards : public QWidget
{
    Q_OBJECT
public:
    // Which card the page places.
    enum TCardKind { ckPeriody, ckDelnici };

    TFrameSetAppCards(TCardKind AKind, TWendlorRegistry &ARegistry, QWidget *AParent = nullptr);

    TCardKind Kind() const { return FKind; }
    // The page caption.
    QString Caption() const;
    // Fills the page from the settings; Save writes it back only after a
    // Load (a page never shown keeps the stored values).
    void Load();
    void Save();
    bool Loaded() const { return FLoaded; }

    // Alignment of the card on the sheet (enabled only for A4 printing).
    void AlignLeft();
    void AlignCenter();
    void AlignRight();

    TMCardCanvas *Canvas = nullptr;
    QSpinBox *seLeft = nullptr;
    QSpinBox *seTop = nullptr;
    QCheckBox *cbA4 = nullptr;
    // Only on the trained-worker page.
    QCheckBox *cbRotated = nullptr;
    QAction *ActionAlignLeft = nullptr;
    QAction *ActionAlignCenter = nullptr;
    QAction *ActionAlignRight = nullptr;

private:
    static QSize CardSizeFor(TCardKind AKind, bool ARotated);
    void SetCardSize(const QSize &ASize);
    void CardMoved(const QPoint &APos);
    void OffsetChanged();
    void RotatedChanged();
    void UpdateEnabled();

    TCardKind FKind;
    TWendlorRegistry &FRegistry;
    QLabel *FLeftLabel = nullptr;
    QLabel *FTopLabel = nullptr;
    bool FLoaded = false;
    bool FSyncing = false;
};
