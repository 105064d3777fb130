#include "protocols/UClassBook.h"

#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "protocols/UZkouska.h"

QString ClassBookProtocolSQL(const QString &AFormat, const TProtocol &AProtocol)
{
    const TCustomer customer = AProtocol.GetCustomer();
    // Integers only: nothing of the text comes from what a user typed.
    return AFormat.arg(0)
        .arg(customer.ZO)
        .arg(customer.Divize)
        .arg(customer.EvCislo)
        .arg(AProtocol.GetProtocolNumber());
}

void PrintClassBook(TFormZkouska &AForm, const QString &ASqlProtocol, const QString &ASqlExams, bool APreview,
                    QIODevice *AOutStream)
{
    AForm.ResyncProtocol();
    TDM1 *dm = DM1();
    PrintReportGrid(dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr, QStringLiteral("EV$TRIDNI_KNIHA"),
                    *AForm.tvWelder, APreview, AOutStream, fcrAll,
                    MakeReportParams({QStringLiteral("NAZEV_KURZU"), QStringLiteral("SQL_PROTOCOL"),
                                      QStringLiteral("SQL_EXAMS")},
                                     {AForm.GetCourseName(), ASqlProtocol, ASqlExams}));
}
