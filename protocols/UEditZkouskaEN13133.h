#pragma once
// The exam-record dialog of EN ISO 13585 and EN 13133, brazing (kind 6):
// BPS documents; the flux, overlap, heating gases, torch, mechanisation
// degree, the way and direction the solder is applied and the equipment of
// mechanised brazing. A new row is an EN ISO 13585 exam with a rod solder.

#include "protocols/UEditZkouskaENStd.h"

class QComboBox;

class TFormEditZkouskaEN13133 : public TFormEditZkouskaENStd
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaEN13133(QWidget *AParent = nullptr);

    void InitDialog() override;

    QPointer<QComboBox> cxDBcbxTavidlo;
    QPointer<QLineEdit> cxDBteTavidloSpec;
    QPointer<QLineEdit> cxDBtePreplatovani;
    QPointer<QComboBox> cxDBcbxOhrev;
    QPointer<QLineEdit> cxDBteHorak;
    QPointer<QCheckBox> cxDBcbxTlakovaZarizeni;
    QPointer<TMLookupComboBox> cxDBlcbStupenMechanizace;
    QPointer<QLineEdit> cxDBteZpusobNanaseniPajky;
    QPointer<QLineEdit> cxDBteSmerNanaseniPajky;
    QPointer<QLineEdit> cxDBmeZarizeni;

protected:
    void CopyDocumentValues() override;
    void BindEditors() override;
    void HookEditors() override;
};
