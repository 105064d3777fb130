#pragma once
// The exam-record dialog of EN 287 and EN ISO 9606 (kind 4): WPS documents
// of manual and partly mechanised welding, the weld details and backings,
// layers, welding direction, the metal transfer, current and filler group
// of each process (ISO 9606-1), the renewal method, EN 12732, pressure
// equipment and the additional fillet weld.

#include "protocols/UEditZkouskaENStd.h"

class TFormEditZkouskaEN287 : public TFormEditZkouskaENStd
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaEN287(QWidget *AParent = nullptr);

    void InitDialog() override;

    QPointer<QLineEdit> cxDBteOchrPlyn;
    QPointer<QLineEdit> cxDBteOchrPlynSpec;
    QPointer<TMLookupComboBox> cxDBlcbKoren1;
    QPointer<TMLookupComboBox> cxDBlcbKoren2;
    QPointer<QLabel> lblKoren;
    QPointer<TMLookupComboBox> cxDBlcbVicevrstvy;
    QPointer<TMLookupComboBox> cxDBlcbSmerSvarovani;
    QPointer<QLineEdit> cxDBtePrenosKovuOblouk1;
    QPointer<QLineEdit> cxDBtePolarita1;
    QPointer<QLineEdit> cxDBtePrenosKovuOblouk2;
    QPointer<QLineEdit> cxDBtePolarita2;
    QPointer<QLineEdit> cxDBtePridMatSkupina1;
    QPointer<QLineEdit> cxDBtePridMatSkupina2;
    QPointer<TMLookupComboBox> cxDBlcbZpusobObnoveni;
    QPointer<QLabel> lblZpusobObnoveni;
    QPointer<QCheckBox> cxDBcbxEN12732;
    QPointer<QCheckBox> cxDBcbxTlakovaZarizeni;
    QPointer<QCheckBox> cxDBcbDoplnkovySvar;

protected:
    void CopyDocumentValues() override;
    void BindEditors() override;
    void HookEditors() override;
};
