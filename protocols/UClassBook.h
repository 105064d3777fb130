#pragma once
// The class book of the exam windows (print kind 4): the template
// "EV$TRIDNI_KNIHA" over every row of the window's exam grid, with the
// course's title and the two selects the template runs itself:
// SQL_PROTOCOL (the protocol row, with TYPSYSTEMU, KURZOD, KURZDO, ADRESA,
// TYPODBER) and SQL_EXAMS (its exams, parameters :ZO, :DIVIZE, :EVCISLO,
// :PROTOKOL). The texts hold nothing but the window's own SQL, integers
// and literals made by MDBQuotedStr; the report runs them read-only.

#include "core/UDMPrintReport.h"

#include <QString>

class QIODevice;
class TFormZkouska;
class TProtocol;

// SQL_PROTOCOL from a kind's text with the placeholders %1 (the test
// system, 0), %2 ZO, %3 DIVIZE, %4 EVCISLO and %5 the protocol number.
QString ClassBookProtocolSQL(const QString &AFormat, const TProtocol &AProtocol);

// SQL_EXAMS over the exam table ATable (alias AP; the caller's name) with
// the welder's name, AColumns (more columns, each followed by a comma) and
// the course name as the literal ZKOUSKA (quoted by MDBQuotedStr), for the
// protocol's parameters, ordered by surname.
QString ClassBookExamsSQL(const QString &ATable, const QString &AColumns, const QString &ACourseName);

// Re-reads the selected protocol (ResyncProtocol) and prints the class
// book over all rows of the window's exam grid with NAZEV_KURZU :=
// GetCourseName(); preview as asked.
// AParams: more report variables (the template's ATB and CISLOKURZU feed
// the parameters of a protocol select that has them).
void PrintClassBook(TFormZkouska &AForm, const QString &ASqlProtocol, const QString &ASqlExams, bool APreview,
                    QIODevice *AOutStream = nullptr, const TReportParams &AParams = {});
