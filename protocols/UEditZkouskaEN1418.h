#pragma once
// The exam-record dialog of EN ISO 14732 and EN 1418 (kind 5): operators of
// fully mechanised and automatic welding. One process only; the welding and
// control units, the robot, the sensors, the backing, the layers, the
// mechanisation degree, the qualification method (a radio group per
// standard) and, for ISO 14732, the renewal method. A new row takes the
// standard in force on the database server's date.

#include "protocols/UEditZkouskaENStd.h"

#include <QDateTime>

#include <functional>

class QButtonGroup;
class QGroupBox;

class TFormEditZkouskaEN1418 : public TFormEditZkouskaENStd
{
    Q_OBJECT
public:
    explicit TFormEditZkouskaEN1418(QWidget *AParent = nullptr);

    void InitDialog() override;

    // The database server's date and time (the standard of a new row
    // follows it); tests put their own date here.
    std::function<QDateTime()> ServerNow;

    QPointer<QLineEdit> cxDBteWPAR;
    QPointer<QLineEdit> cxDBteOchrPlyn;
    QPointer<QLineEdit> cxDBteOchrPlynSpec;
    QPointer<QLineEdit> cxDBteSvarJednotka;
    QPointer<QLineEdit> cxDBmeRobot;
    QPointer<QLineEdit> cxDBmeRidiciJednotka;
    QPointer<TMLookupComboBox> cxDBlcbKoren2;
    QPointer<TMLookupComboBox> cxDBlcbVicevrstvy;
    QPointer<TMLookupComboBox> cxDBlcbStupenMechanizace;
    QPointer<TMLookupComboBox> cxDBlcbZpusobObnoveni;
    QPointer<QLabel> lblZpusobObnoveni;
    QPointer<QCheckBox> cxDBcbxSnimacSpoje;
    QPointer<QCheckBox> cxDBcbSnimacOblouku;
    QPointer<QCheckBox> cxDBcbPrimaVT;
    QPointer<QCheckBox> cxDBcbxTlakovaZarizeni;
    QPointer<QGroupBox> cxDBrgZpusobKvalifikace;

    // The codes of the qualification-method group's items, in order.
    QStringList QualificationCodes() const;
    // Chooses an item of the group as the user does.
    void ChooseQualification(const QString &ACode);

protected:
    void CopyDocumentValues() override;
    void BindEditors() override;
    void HookEditors() override;
    bool ApplyRuleState(const TENRecordState &AState) override;

private:
    void BuildQualificationGroup(const QString &ACaption, const QList<QPair<QString, QString>> &AItems);
    void ShowQualification();

    QButtonGroup *FQualification = nullptr;
    QList<QPair<QString, QString>> FQualificationItems;
};
