#pragma once
// The exam-record dialog of EN ISO 17660 (kind 8): welding of reinforcing
// steel by WPS documents of reinforcing steel; no form, no diameter and no
// thickness by the first process; the shielding gas, the weld details and
// backing, and the layers.

#include "protocols/UEditZkouskaENStd.h"

class TFormEditZkouskaEN17660 : public TFormEditZkouskaENStd
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaEN17660(QWidget *AParent = nullptr);

    void InitDialog() override;

    QPointer<QLineEdit> cxDBteOchrPlyn;
    QPointer<QLineEdit> cxDBteOchrPlynSpec;
    QPointer<TMLookupComboBox> cxDBlcbKoren1;
    QPointer<TMLookupComboBox> cxDBlcbKoren2;
    QPointer<QLabel> lblKoren;
    QPointer<TMLookupComboBox> cxDBlcbVicevrstvy;

protected:
    void CopyDocumentValues() override;
    void BindEditors() override;
    void HookEditors() override;
};
