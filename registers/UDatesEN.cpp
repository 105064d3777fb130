/*
 * Fits the shared re-examination window to the EN exams by supplying its texts, the query behind
 * the terms page, the report names and two callbacks. The grids, the filter and the transaction
 * stay in the base class, so this class holds no state of its own.
 */
#include "registers/UDatesEN.h"

#include "registers/UReexamDatesEN.h"
#include "registers/UReexamDateEdit.h"

TFormDatesEN::TFormDatesEN(QWidget *AParent) : TFormDatesBase(TTermsFamily::tfEN, AParent)
{
    setObjectName(QStringLiteral("FormDatesEN"));
    setWindowTitle(QStringLiteral("Termíny přezkoušení podle EN"));
    OnExecuteCreateDates = [](TFormDatesBase &AForm) {
        // For the dialog only the exams with a process, only the welders
        // that have one.
        AForm.CandidateView()->SetMetodaOnly(true);
        return ExecuteReexamDatesEN(AForm);
    };
    OnEditDate = [](db::DataSet &ADates) { return EditReexamDateEN(ADates); };
}

QString TFormDatesEN::DetailCaption() const
{
    return QStringLiteral("Zkoušky podle EN");
}

QString TFormDatesEN::TermsSQL() const
{
    // The time is cut to its first five characters, so 09:30:00 shows as 09:30. C_POCET reads like
    // "12 pozvánek, 9 lidí / max 15": the second count is distinct because one welder can hold
    // several invitations to a term. Without coalesce a null MAXPOCET would turn the whole text
    // null.
    return QStringLiteral("select T.*, substring(cast(T.CASZKOUSKY as varchar(13)) from 1 for 5) as C_CAS, E.C_ODBER,\n"
           "  (select count(*) from POZVANKYEN P where P.IDTERMINU = T.ID) || ' pozvánek, '\n"
           "  || (select count(distinct P.IDSVARECE) from POZVANKYEN P where P.IDTERMINU = T.ID)\n"
           "  || ' lidí / max ' || coalesce(cast(T.MAXPOCET as varchar(11)), '') as C_POCET\n"
           "from TERMINYEN T\n"
           "inner join (select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO,\n"
           "                   'Technolog ' || C_EVCISLO || ', ' || C_JMENO as C_ODBER from TECHNOLOGOVE\n"
           "            union all\n"
           "            select 'S', ZO, DIVIZE, EVCISLO, 'Škola ' || C_EVCISLO from SKOLY) E\n"
           "  on E.TYPODBER = T.TYPODBER and E.ZO = T.ZO and E.DIVIZE = T.DIVIZE and E.EVCISLO = T.EVCISLO");
}

QString TFormDatesEN::ReportName(int AKind) const
{
    return AKind == pkInvitations ? QStringLiteral("EV$POZVANKY_PREZKOUSENI_EN")
                                  : QStringLiteral("EV$SEZNAM_TERMINU_EN");
}

void ShowDatesEN()
{
    if (TFormDatesEN *form = TFormMDIChild::CreateForm<TFormDatesEN>(false))
        form->ApplyFilter();
}
