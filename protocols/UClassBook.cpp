/*
 * Builds the two select texts of the class book and hands them, with the course name, to the grid
 * report as named parameters. The selects are not run here: they travel as text inside the report
 * parameters.
 */
#include "protocols/UClassBook.h"

#include "core/UDM1.h"
#include "core/UDMPrintReportGrid.h"
#include "dbadmin/UMDBSqlText.h"
#include "protocols/UZkouska.h"

QString ClassBookProtocolSQL(const QString &AFormat, const TProtocol &AProtocol)
{
    // Each arg call fills the lowest placeholder still left, so the calls have to keep the order
    // %1 to %5: 0 goes to %1, ZO to %2, and so on.
    const TCustomer customer = AProtocol.GetCustomer();
    // Integers only: nothing of the text comes from what a user typed.
    return AFormat.arg(0)
        .arg(customer.ZO)
        .arg(customer.Divize)
        .arg(customer.EvCislo)
        .arg(AProtocol.GetProtocolNumber());
}

QString ClassBookExamsSQL(const QString &ATable, const QString &AColumns, const QString &ACourseName)
{
    // The three texts are filled in by one arg call, so a percent sign inside the course name is
    // not taken for another placeholder. Empty AColumns still gives a valid list.
    return QStringLiteral("select AP.*, %1O.C_JMENO,\r\n%2 as ZKOUSKA\r\nfrom %3 as AP\r\ninner join OSOBNI O\r\n"
                          "on O.IDSVARECE = AP.IDSVARECE\r\n"
                          "where ZO = :ZO and DIVIZE = :DIVIZE and EVCISLO = :EVCISLO and PROTOKOL = :PROTOKOL\r\n"
                          "order by O.PRIJMENI, AP.IDSVARECE")
        .arg(AColumns, MDBQuotedStr(ACourseName), ATable);
}

void PrintClassBook(TFormZkouska &AForm, const QString &ASqlProtocol, const QString &ASqlExams, bool APreview,
                    QIODevice *AOutStream, const TReportParams &AParams)
{
    // Comes first so that GetCourseName below is asked after the protocol has been read again.
    AForm.ResyncProtocol();
    TDM1 *dm = DM1();
    PrintReportGrid(dm && dm->MainWindow() ? dm->MainWindow()->Progress() : nullptr, QStringLiteral("EV$TRIDNI_KNIHA"),
                    *AForm.tvWelder, APreview, AOutStream, fcrAll,
                    [&] {
                        TReportParams params = MakeReportParams(
                            {QStringLiteral("NAZEV_KURZU"), QStringLiteral("SQL_PROTOCOL"), QStringLiteral("SQL_EXAMS")},
                            {AForm.GetCourseName(), ASqlProtocol, ASqlExams});
                        params.insert(params.end(), AParams.begin(), AParams.end());
                        return params;
                    }());
}
