/*
 * Fits the shared re-examination window to the railway exams, with its own term and invitation
 * tables, captions and reports. Creating terms goes through a railway dialog, while editing one
 * uses the same routine as the EN window, so a change to that routine reaches both.
 */
#include "registers/UDatesTNZ.h"

#include "registers/UReexamDatesTNZ.h"
#include "registers/UReexamDateEdit.h"

TFormDatesTNZ::TFormDatesTNZ(QWidget *AParent) : TFormDatesBase(TTermsFamily::tfTNZ, AParent)
{
    setObjectName(QStringLiteral("FormDatesTNZ"));
    setWindowTitle(QStringLiteral("Termíny přezkoušení podle TNŽ"));
    // The candidate view goes to the dialog as the user filtered it; no process filter is switched
    // on first, since the detail column holds a standard code here.
    OnExecuteCreateDates = [](TFormDatesBase &AForm) {
        return ExecuteReexamDatesTNZ(AForm);
    };
    OnEditDate = [](db::DataSet &ADates) { return EditReexamDateEN(ADates); };
}

QString TFormDatesTNZ::DetailCaption() const
{
    return QStringLiteral("Zkoušky podle TNŽ");
}

QString TFormDatesTNZ::TermsSQL() const
{
    // TYPODBER is part of the join because a technologist and a school may share the same ZO,
    // DIVIZE and EVCISLO. The join is inner, so a term whose examiner is found in neither table
    // does not appear in the list.
    return QStringLiteral("select T.*, substring(cast(T.CASZKOUSKY as varchar(13)) from 1 for 5) as C_CAS, E.C_ODBER,\n"
           "  (select count(*) from POZVANKYTNZ P where P.IDTERMINU = T.ID) || ' pozvánek, '\n"
           "  || (select count(distinct P.IDSVARECE) from POZVANKYTNZ P where P.IDTERMINU = T.ID)\n"
           "  || ' lidí / max ' || coalesce(cast(T.MAXPOCET as varchar(11)), '') as C_POCET\n"
           "from TERMINYTNZ T\n"
           "inner join (select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO,\n"
           "                   'Technolog ' || C_EVCISLO || ', ' || C_JMENO as C_ODBER from TECHNOLOGOVE\n"
           "            union all\n"
           "            select 'S', ZO, DIVIZE, EVCISLO, 'Škola ' || C_EVCISLO from SKOLY) E\n"
           "  on E.TYPODBER = T.TYPODBER and E.ZO = T.ZO and E.DIVIZE = T.DIVIZE and E.EVCISLO = T.EVCISLO");
}

QString TFormDatesTNZ::ReportName(int AKind) const
{
    return AKind == pkInvitations ? QStringLiteral("EV$POZVANKY_PREZKOUSENI_TNZ")
                                  : QStringLiteral("EV$SEZNAM_TERMINU_TNZ");
}

void ShowDatesTNZ()
{
    if (TFormDatesTNZ *form = TFormMDIChild::CreateForm<TFormDatesTNZ>(false))
        form->ApplyFilter();
}
