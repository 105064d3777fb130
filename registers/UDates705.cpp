/*
 * Gives the shared dates window what the 705 family needs: its captions, the select of its terms,
 * its two report names and the hooks that create and edit dates. The base class builds the window
 * and calls back into these.
 */
#include "registers/UDates705.h"

#include "registers/UReexamDates705.h"
#include "registers/UReexamDateEdit.h"

TFormDates705::TFormDates705(QWidget *AParent) : TFormDatesBase(TTermsFamily::tf705, AParent)
{
    setObjectName(QStringLiteral("FormDates705"));
    setWindowTitle(QStringLiteral("Termíny přezkoušení podle ČSN 050705"));
    OnExecuteCreateDates = [](TFormDatesBase &AForm) {
        return ExecuteReexamDates705(AForm);
    };
    OnEditDate = [](db::DataSet &ADates) { return EditReexamDate705(ADates); };
}

QString TFormDates705::DetailCaption() const
{
    return QStringLiteral("Zkoušky podle ČSN 050705");
}

QString TFormDates705::TermsSQL() const
{
    // C_CAS cuts the time to hours and minutes, 08:30:00.0000 to 08:30. C_POCET reads like "3 /
    // max 12", with nothing after "max" when MAXPOCET is null.
    return QStringLiteral("select T.*, substring(cast(T.CASZKOUSKY as varchar(13)) from 1 for 5) as C_CAS, 'Technolog ' || E.C_EVCISLO || ', ' || E.C_JMENO as C_ODBER,\n"
           "  (select count(*) from POZVANKYPERIODY P where P.IDTERMINU = T.ID)\n"
           "  || ' / max ' || coalesce(cast(T.MAXPOCET as varchar(11)), '') as C_POCET\n"
           "from TERMINYPERIODY T\n"
           "inner join TECHNOLOGOVE E on E.ZO = T.ZO and E.DIVIZE = T.DIVIZE and E.EVCISLO = T.EVCISLO");
}

QString TFormDates705::ReportName(int AKind) const
{
    return AKind == pkInvitations ? QStringLiteral("EV$POZVANKY_PREZKOUSENI_705")
                                  : QStringLiteral("EV$SEZNAM_TERMINU_705");
}

void ShowDates705()
{
    if (TFormDates705 *form = TFormMDIChild::CreateForm<TFormDates705>(false))
        form->ApplyFilter();
}
