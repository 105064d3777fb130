#pragma once
// The character map "Mapa znaků": a small tool window from which edit
// dialogs copy special characters (degree sign, diameter and the like) to
// the clipboard. At most one is open; it stays above the window that opened
// it and closes with it.

#include "core/UZuvuBaseForm.h"

#include <QString>

class QAction;
class QTableWidget;

class TFormCharMap : public TFormZuvuBase
{
    Q_OBJECT
public:
    // AOwner: the window the map stays above and closes with.
    explicit TFormCharMap(QWidget *AOwner);
    ~TFormCharMap() override;

    // The selected character; empty when none is selected.
    QString SelectedChar() const;
    // Selects ACode; false when the map does not show it.
    bool SetSelectedChar(char32_t ACode);

    // Puts the selected character on the clipboard as text.
    void actnCopyExecute();

    QTableWidget *JvCharMap1 = nullptr;
    QAction *actnCopy = nullptr;
    QAction *ActnClose = nullptr;
};

// Brings the open map to the top and answers it; otherwise opens a new one
// above AOwner, not modal.
TFormCharMap *ShowCharMap(QWidget *AOwner);
// Frees the open map; false when none was open.
bool CloseCharMap();
// The open map, nullptr when there is none.
TFormCharMap *CharMap();
