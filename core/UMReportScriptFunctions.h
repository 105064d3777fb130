#pragma once
// The system's own vocabulary for report and update scripts: functions for
// nullable values, customer and exam numbers, birth numbers and welder IDs,
// standard names; the exam designation classes with a few of their methods;
// the report settings; and named constants for the codes templates compare
// against. TFunctions is an extension module: after Register() every new
// script gets its registrations.
//
// TfrxClassVarData travels inside a QVariant (a report parameter) and
// carries an object, or only a class, into a report's script
// (RegisterClassVar).

#include "core/base/Exception.h"

#include <QDate>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

class ScriptRegistry;
class ScriptValue;
class TMEWeldersExam;

namespace report {
class PictureObject;
}

WENDLOR_DECLARE_EXCEPTION(EMEReportScriptError, Exception)

class TFunctions
{
public:
    // Registers everything on AScript, marked as added by this module. A
    // global function the script already has is kept; classes it already
    // knows are extended.
    explicit TFunctions(ScriptRegistry &AScript);

    static void Register();
    static void Unregister();

    // The functions themselves, for the program and for tests.
    static QString FormatCisloZk(const QString &ATypOdber, qint64 AZO, qint64 AEvCislo, qint64 AProtokol);
    // "ČSN EN ISO 9606-1" for 9606; "" for a code that is not listed.
    static QString GetENNormFromENCode(qint64 AENCode);
    // A range of qualification of the EN exam designation AZkouska, by name:
    // Metoda, ZaklMat, PridMat, Tvar, Druh, Poloha, Tloustka, Prumer,
    // Detaily. Empty for a designation that does not validate, a range the
    // standard has not, or another name.
    static QString GetENExamRange(const QString &AZkouska, const QString &ARange);
    // "ID 242" when AID is above 0 (raises "Chybné ID svářeče %d" when it is
    // no multiple of 11), else the birth number built from the stored date
    // and code, formatted for display.
    static QString PrnRCOrIDSvarece(const QVariant &AID, const QDate &ADatumNar, const QString &ADatumNar1);
    // The birth number (unformatted) from the stored date and the first
    // five characters of the stored code.
    static QString DecodeStoredRC(const QDate &ADatumNar, const QString &ADatumNar1);
    // The file version of the main program in AProgramDir; the process's
    // working folder is not touched.
    static QString AppVersion(const QString &AProgramDir);
    // Refuses a report or option name that is empty or holds '/' or '\':
    // such a name would reach other settings keys.
    static void CheckReportSettingName(const QString &AName);
    // The header picture of a testing system ("cws_anb_header_2.svg",
    // "cssp_header.svg", "gas_header.svg"), "" for any other value.
    static QString HeaderPictureFileName(qint64 ATestSystem);
    // Loads that picture from the report folder into APicture; for a system
    // without a header the picture stays as it is.
    static void LoadHeaderExamType(report::PictureObject &APicture, qint64 ATestSystem, const QString &AReportDir);

    // The exam object of a script value published under one of the exam
    // classes (objects are published as QObject pointers, see
    // ScriptValueOfExam); nullptr for nil or another kind.
    static TMEWeldersExam *ExamFromScript(const ScriptValue &AValue, const ScriptRegistry &ANames);
    static ScriptValue ScriptValueOfExam(TMEWeldersExam *AExam, const ScriptRegistry &ANames);
};

// An object (not owned) or a class name with the name under which a report
// publishes it.
class TfrxClassVarData
{
public:
    TfrxClassVarData() = default;
    TfrxClassVarData(const QString &AClassName, const QString &AObjectName, QObject *AObject)
        : FVarClassName(AClassName), FVarObject(AObject), FVarObjectName(AObjectName)
    {
    }

    const QString &VarClassName() const { return FVarClassName; }
    // nullptr when none was given or the object is gone.
    QObject *VarObject() const { return FVarObject.data(); }
    const QString &VarObjectName() const { return FVarObjectName; }

private:
    QString FVarClassName;
    QPointer<QObject> FVarObject;
    QString FVarObjectName;
};

Q_DECLARE_METATYPE(TfrxClassVarData)

// A report parameter that carries a TfrxClassVarData (copies carry their
// own copy of the three values).
QVariant MakeClassVar(const QString &AClassName, const QString &AObjectName, QObject *AObject);
bool IsClassVar(const QVariant &V);
// Publishes V to AScript: the object under VarObjectName with the script
// class VarClassName, or, without an object, a nil variable of that class.
// Objects travel only under the exam classes (their script methods expect
// exam objects). Raises "Variant není typ frxClassVar" for another value, and an error for
// a class the script does not know or an empty name.
void RegisterClassVar(ScriptRegistry &AScript, const QVariant &V);
