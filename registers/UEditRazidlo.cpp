/*
 * Describes the stamp dialog as a list of fields and leaves building, loading and saving to
 * TFormEditRecordBase.
 */
#include "registers/UEditRazidlo.h"

namespace {

TRecordDialogDef RazidloDef()
{
    using K = TRecordEditorKind;
    TRecordDialogDef def;
    def.NewCaption = QStringLiteral("Nový záznam");
    // CheckRequired then tests the required fields itself in list order, so a missing stamp number
    // is reported before a missing issue date.
    def.CheckDirectly = true;
    // Execute does not call Cancel on the row itself.
    def.CancelWithoutOK = false;
    def.Fields = {
        {QStringLiteral("Číslo razidla:"), QStringLiteral("RAZIDLO"), K::Text, {},
         QStringLiteral("Číslo razidla je nutno zadat")},
        {QStringLiteral("Datum vydání razidla:"), QStringLiteral("DATUMVYDANI"), K::Date, {},
         QStringLiteral("Datum vydání razidla je nutno zadat")},
        {QStringLiteral("Datum odevzdání:"), QStringLiteral("DATUMODEVZDANI"), K::Date, {}, {}},
        {QStringLiteral("Poznámka:"), QStringLiteral("POZNAMKA"), K::Text, {}, {}},
    };
    return def;
}

} // namespace

TFormEditRazidlo::TFormEditRazidlo(QWidget *AParent) : TFormEditRecordBase(RazidloDef(), AParent)
{
    setObjectName(QStringLiteral("FormEditRazidlo"));
}

bool EditRazidloRecord(db::DataSet &ADataset)
{
    TFormEditRazidlo dialog;
    return dialog.Execute(ADataset);
}
