/*
 * Exchanges periodic exam protocols with the ANB database. Sending runs from SendProtocolOnline,
 * which checks the protocol, asks the user, connects and verifies the PIN, to SendProtocolToANB,
 * which writes to the local and the server database in one transaction. A filled ANBID marks a
 * local protocol or exam as sent, and the updates that set it require it to be null.
 * ImportProtocolsFromANB goes the other way, starting from the highest local protocol number that
 * has an ANBID.
 */
#include "protocols/UPeriodyANB.h"

#include "core/UDM1.h"
#include "core/base/Exception.h"
#include "core/base/MEUtils.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "protocols/UZkouska705Periodicka.h"
#include "registers/UDMANB.h"

#include <QScopeGuard>
#include <QTreeView>

namespace {

// A protocol number is unique only together with its customer, hence four values. The names match
// the placeholders in cProtocolKey and, in part, those of the server insert.
QVariantMap KeyParams(const TCustomer &ACustomer, int AProtocol)
{
    return {{QStringLiteral("P_ZO"), ACustomer.ZO},
            {QStringLiteral("P_DIVIZE"), ACustomer.Divize},
            {QStringLiteral("P_EVCISLO"), ACustomer.EvCislo},
            {QStringLiteral("P_PROTOKOL"), AProtocol}};
}

// Inserted for %1 in the statements on APROTOKOLYPERIODY; whoever uses it must also supply the
// KeyParams values.
const QString cProtocolKey = QStringLiteral("ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = :P_EVCISLO and "
                                            "PROTOKOL = :P_PROTOKOL");

// Shared by the early check in SendProtocolOnline and by WriteUnsent, so the user reads the same
// message whichever of them notices.
[[noreturn]] void RaiseAlreadySent(int AProtocol)
{
    throw Exception(MEFormat(QStringLiteral("Protokol %1 již byl odeslán na zkušební organizaci, nelze ho odeslat znovu"),
                             AProtocol));
}

// A local write that only a row not yet sent takes ("... and ANBID is
// null"): no row means the protocol was sent meanwhile.
void WriteUnsent(db::Statement &AStatement, const QVariantMap &AParams, int AProtocol)
{
    AStatement.SetParams(AParams);
    AStatement.Execute();
    // An update that matches no row is not an SQL error, so the count has to be tested. The
    // exception makes SendProtocolToANB roll everything back.
    if (AStatement.RowsAffected() == 0)
        RaiseAlreadySent(AProtocol);
}

// The declared character length of the server's D705 column.
int ServerD705Size(db::Attachment &AServer, db::Transaction &ATransaction)
{
    // Read from Firebird's system tables, so the limit follows the server's real column. The
    // length is in characters, not bytes, which suits the text lengths that JoinD705 compares.
    const int size = db::Statement::QueryValue(
                         AServer, &ATransaction,
                         QStringLiteral("select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R "
                                        "join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                        "where R.RDB$RELATION_NAME = :P_RELATION and R.RDB$FIELD_NAME = :P_FIELD"),
                         {{QStringLiteral("P_RELATION"), QStringLiteral("TARU_PERIODY")},
                          {QStringLiteral("P_FIELD"), QStringLiteral("D705")}})
                         .toInt();
    // A column that is not found gives a null, which converts to 0 and ends here instead of
    // silently emptying the D705 values.
    if (size <= 0)
        throw Exception(QStringLiteral("Na serveru ANB nelze zjistit velikost sloupce D705 tabulky TARU_PERIODY"));
    return size;
}

// The local ČSN 05 0705 designations (basic exams and trainings) of one
// welder, in order.
QStringList LocalD705(db::Attachment &ALocal, db::Transaction &ATransaction, const QVariant &AIDSvarece)
{
    // The union merges both tables and drops duplicates. The order matters beyond looks: JoinD705
    // cuts from the end, so it decides which designations are lost when space runs out.
    db::Statement query(ALocal, &ATransaction,
                        QStringLiteral("select ZKOUSKA from\n(select ZKOUSKA from D705\n where IDSVARECE = :IDSVARECE\n"
                                       " union\n select ZKOUSKA from D705ZASKOLENI\n where IDSVARECE = :IDSVARECE) as D705\n"
                                       "group by ZKOUSKA order by ZKOUSKA"));
    query.SetParam(QStringLiteral("IDSVARECE"), AIDSvarece);
    query.Execute();
    QStringList exams;
    while (query.Fetch())
        exams << query.Value(0).toString();
    query.Close();
    return exams;
}

// One list drives the reading in PassedExams, the column list of the server insert and its
// parameters. A name added here must also be in the select of PassedExams and exist in
// TARU_PERIODY.
const QStringList cExamColumns{QStringLiteral("IDSVARECE"),       QStringLiteral("BEZP610"),
                               QStringLiteral("BEZP630"),         QStringLiteral("BEZP650"),
                               QStringLiteral("BEZPOSTATNI"),     QStringLiteral("BEZPPLASTY"),
                               QStringLiteral("OSVEDCENI"),       QStringLiteral("DATUMNAR"),
                               QStringLiteral("DATUMNAR1"),       QStringLiteral("PRIJMENI"),
                               QStringLiteral("JMENO"),           QStringLiteral("TITULPREDJMENEM"),
                               QStringLiteral("TITULZAJMENEM"),   QStringLiteral("PRUKAZ1"),
                               QStringLiteral("PRUKAZ2"),         QStringLiteral("PRUKAZ3"),
                               QStringLiteral("MNAR"),            QStringLiteral("STAT"),
                               QStringLiteral("ZAMESTNAVATEL")};

// The passed exams of the protocol with their welders' data.
QList<QVariantMap> PassedExams(db::Attachment &ALocal, db::Transaction &ATransaction, const QVariantMap &AKey)
{
    // The inner join leaves out an exam whose welder has no OSOBNI record, and PROSPEL = 1 leaves
    // out failed and ungraded ones alike.
    db::Statement query(ALocal, &ATransaction,
                        QStringLiteral("select P.ID, P.IDSVARECE, \n"
                                       "       P.BEZP610, P.BEZP630, P.BEZP650, P.BEZPOSTATNI, P.BEZPPLASTY, \n"
                                       "       OSVEDCENI, DATUMNAR, DATUMNAR1, \n"
                                       "       PRIJMENI, JMENO, TITULPREDJMENEM, TITULZAJMENEM, \n"
                                       "       PRUKAZ1, PRUKAZ2, PRUKAZ3, MNAR, STAT, P.ZAMESTNAVATEL \n"
                                       "from APERIODY P inner join OSOBNI O \n"
                                       "on O.IDSVARECE = P.IDSVARECE \n"
                                       "where P.ZO = :P_ZO and P.DIVIZE = :P_DIVIZE and P.EVCISLO = :P_EVCISLO and "
                                       "P.PROTOKOL = :P_PROTOKOL and PROSPEL = 1\norder by P.ID"));
    query.SetParams(AKey);
    query.Execute();
    QList<QVariantMap> rows;
    while (query.Fetch()) {
        QVariantMap row;
        // Kept outside cExamColumns because it is the local key: it serves to mark the exam as
        // sent and does not go to the server.
        row.insert(QStringLiteral("ID"), query.Value(QStringLiteral("ID")));
        for (const QString &column : cExamColumns)
            row.insert(column, query.Value(column));
        rows << row;
    }
    query.Close();
    return rows;
}

} // namespace

// Joins whole designations with semicolons up to ASize characters. For A1, B22 and C with size 6
// the result is A1;B22, since C would need 8. Blank entries are skipped, and no text at all gives
// null instead of an empty string.
QVariant JoinD705(const QStringList &AExams, int ASize)
{
    QString text;
    for (const QString &value : AExams) {
        const QString exam = value.trimmed();
        if (exam.isEmpty())
            continue;
        // Each designation after the first also costs one character for its separator.
        const qsizetype added = text.isEmpty() ? exam.size() : exam.size() + 1;
        // Stops instead of trying shorter ones: with size 5, B22 does not fit after A1, and C is
        // not taken either although A1;C would fit. The result is thus the unbroken start of the
        // list.
        if (text.size() + added > ASize)
            break;
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += exam;
    }
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Returns a PIN that has passed the check. One remembered by the form is checked again first;
// otherwise the other CheckPIN version supplies it, and it is remembered once that call has
// returned.
QString CheckCustomerPIN(TFormZkouska &AForm, TDMANB &AANB, const TCustomer &ACustomer)
{
    const QString remembered = AForm.GetCustomerPIN().toString();
    if (!remembered.isEmpty()) {
        try {
            AANB.CheckPIN(ACustomer, remembered);
        } catch (...) {
            // Forgotten on whatever error the check raises, so the next attempt does not get stuck
            // on the same PIN.
            AForm.SetCustomerPIN(QVariant());
            throw;
        }
        return remembered;
    }
    const QString pin = AANB.CheckPIN(ACustomer);
    AForm.SetCustomerPIN(pin);
    return pin;
}

// Sends one protocol and returns the number of exams sent. Statements on both databases share the
// ANB transaction, so closing, inserting and marking take effect together or not at all. The
// caller must have the ANB connection open and the PIN checked.
int SendProtocolToANB(TDMANB &AANB, const QString &APIN, const TCustomer &ACustomer, int AProtocol)
{
    TDM1 &dm = *DM1();
    db::Attachment &local = dm.Database();
    db::Attachment &server = AANB.ANBDatabase();
    db::Transaction *transaction = AANB.ANBTransaction();
    if (!transaction)
        throw Exception(QStringLiteral("Připojení k databázi ANB není aktivní"));
    db::Transaction &tr = *transaction;
    // Work left open in this transaction is discarded, so that the final commit covers this send
    // alone.
    if (tr.Active())
        tr.Rollback();
    tr.Start();
    try {
        // The digest guards every TARU_ write that follows.
        AANB.SetPINHash(APIN);
        const QVariantMap key = KeyParams(ACustomer, AProtocol);

        // The local protocol is closed first, only while it has no server
        // ID: a stale window or a second user cannot send it twice.
        db::Statement close(local, &tr,
                            QStringLiteral("update APROTOKOLYPERIODY set UZAVRENO = 1 where %1 and ANBID is null")
                                .arg(cProtocolKey));
        // Has to run before ANBID is filled below, because its condition would no longer match the
        // row afterwards.
        WriteUnsent(close, key, AProtocol);

        const QVariantList header = db::Statement::QueryValues(
            local, &tr,
            QStringLiteral("select DATUMZKOUSKY, POZNAMKA from APROTOKOLYPERIODY where %1").arg(cProtocolKey), key);
        // Starts as a copy of the key, since the server insert uses the same four placeholders and
        // adds three more.
        QVariantMap protocol = key;
        protocol.insert(QStringLiteral("P_TYPODBER"), QStringLiteral("T"));
        protocol.insert(QStringLiteral("P_DATUMZKOUSKY"), header.value(0));
        protocol.insert(QStringLiteral("P_POZNAMKA"), header.value(1));
        // The returned ID is used twice: as the local ANBID and as IDPROTOKOLU in each exam row,
        // so the exams cannot be inserted before it is known.
        const QVariant serverID = db::Statement::QueryValue(
            server, &tr,
            QStringLiteral("insert into TARU_PROTOKOLY_PERIODY (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL, DATUMZKOUSKY, "
                           "POZNAMKA) values (:P_TYPODBER, :P_ZO, :P_DIVIZE, :P_EVCISLO, :P_PROTOKOL, :P_DATUMZKOUSKY, "
                           ":P_POZNAMKA) returning ID"),
            protocol);
        if (serverID.isNull())
            throw Exception(QStringLiteral("Server ANB nevrátil ID protokolu"));

        QVariantMap marked = key;
        marked.insert(QStringLiteral("P_ANBID"), serverID);
        db::Statement mark(local, &tr,
                           QStringLiteral("update APROTOKOLYPERIODY set ANBID = :P_ANBID where %1 and ANBID is null")
                               .arg(cProtocolKey));
        // The same null condition as for closing; a row that has got an ID in between stops the
        // send.
        WriteUnsent(mark, marked, AProtocol);

        // Read once before the loop, as the limit is the same for each exam.
        const int size = ServerD705Size(server, tr);
        QStringList columns{QStringLiteral("IDPROTOKOLU"), QStringLiteral("D705")};
        columns << cExamColumns;
        QStringList markers;
        // Builds the placeholder for each column in the same order, IDPROTOKOLU giving
        // :P_IDPROTOKOLU, so the two lists of the insert stay aligned.
        for (const QString &column : columns)
            markers << QStringLiteral(":P_") + column;
        // This statement and markExam are created once and run again for each exam with new
        // parameters.
        db::Statement insertExam(server, &tr,
                                 QStringLiteral("insert into TARU_PERIODY (%1) values (%2) returning ID")
                                     .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
        db::Statement markExam(local, &tr,
                               QStringLiteral("update APERIODY set ANBID = :P_ANBID where ID = :P_ID and ANBID is null"));
        int exams = 0;
        for (const QVariantMap &exam : PassedExams(local, tr, key)) {
            const QVariant welder = exam.value(QStringLiteral("IDSVARECE"));
            // The designations are looked up with the local welder ID, before an ID of 0 or below
            // is replaced by null for the server.
            QVariantMap params{{QStringLiteral("P_IDPROTOKOLU"), serverID},
                               {QStringLiteral("P_D705"), JoinD705(LocalD705(local, tr, welder), size)}};
            for (const QString &column : cExamColumns)
                params.insert(QStringLiteral("P_") + column, exam.value(column));
            // A welder known only here (ID 0 or below) has no national ID.
            if (welder.isNull() || welder.toLongLong() <= 0)
                params.insert(QStringLiteral("P_IDSVARECE"), QVariant());
            insertExam.SetParams(params);
            insertExam.Execute();
            // Taken before Close, which ends the result row and frees the statement for the next
            // exam.
            const QVariant examID = insertExam.Value(0);
            insertExam.Close();
            // An exam that already has an ANBID raises here and undoes the whole protocol,
            // including the exams inserted before it.
            WriteUnsent(markExam, {{QStringLiteral("P_ANBID"), examID}, {QStringLiteral("P_ID"), exam.value(QStringLiteral("ID"))}},
                        AProtocol);
            ++exams;
        }
        // The single commit. A protocol without passed exams gets this far too and returns 0.
        tr.Commit();
        return exams;
    } catch (...) {
        // A rollback that fails must not replace the error that led here; the throw below raises
        // the original one again.
        try {
            if (tr.Active())
                tr.Rollback();
        } catch (...) {
            // The first error is the one to show.
        }
        throw;
    }
}

void SendProtocolOnline(TFormPeriody &AForm, QStandardItem *ANode)
{
    // The cast gives null for a node that holds no periodic protocol, and that is reported like a
    // missing one.
    auto *protocol = dynamic_cast<TProtocolPeriody *>(TFormZkouska::GetNodeProtocol(ANode));
    if (!protocol || !AForm.LocateProtocol(ANode))
        throw Exception(QStringLiteral("Protokol neexistuje"));
    // Refreshed before the checks, so they do not judge by what the window showed earlier. A
    // change after this point is caught by the ANBID conditions in SendProtocolToANB.
    protocol->Refresh(true);
    if (protocol->GetExported())
        RaiseAlreadySent(protocol->GetProtocolNumber());
    if (protocol->GetRecordCount() == 0)
        throw Exception(QStringLiteral("Nelze exportovat prázdný protokol"));
    const int number = protocol->GetProtocolNumber();
    if (!AskYesNoFmt(QStringLiteral("Opravdu chcete exportovat protokol \"%1\"? Protokol bude uzavřen a nebude možné ho "
                                    "upravovat ani odemknout"),
                     0, number))
        return;
    const TCustomer customer = protocol->GetCustomer();

    // Keeps the user from moving to another protocol while this one is being sent; the guard
    // enables the tree again on success and on error.
    AForm.cxtvProtocols->setEnabled(false);
    const auto restore = qScopeGuard([&AForm, ANode, protocol] {
        AForm.cxtvProtocols->setEnabled(true);
        // Errors are held back because the guard may run while an exception is already on its way,
        // and a second one escaping would end the program.
        try {
            if (AForm.LocateProtocol(ANode))
                protocol->Refresh(true);
            AForm.ResyncProtocol();
        } catch (const std::exception &) {
            // The window shows what it has; the send's own outcome stands.
        }
        AForm.cxtvProtocols->viewport()->update();
        AForm.RefreshForm();
    });
    AForm.UseDMANB(true); // all or nothing: a failed connection holds no use
    // Created after UseDMANB has succeeded, so there is a use to release. Guards run in reverse
    // order, so the connection is released before the tree is refreshed.
    const auto release = qScopeGuard([&AForm] { AForm.ReleaseDMANB(); });
    TDMANB *anb = AForm.DMANB();
    if (!anb)
        throw Exception(QStringLiteral("Připojení k databázi ANB není aktivní"));
    // Checked ahead of the welder update and the send, so a rejected PIN stops both.
    const QString pin = CheckCustomerPIN(AForm, *anb, customer);
    // The welders get their national IDs first; an error stops here.
    AForm.ResyncProtocol();
    // A welder whose ID is still 0 or below afterwards is sent with a null ID.
    AForm.UpdateWelderIDsFromANB();
    const int exams = SendProtocolToANB(*anb, pin, customer, number);
    ShowInfoFmt(QStringLiteral("Protokol %1 byl úspěšně odeslán, celkem %2 zkoušek"), number, exams);
}

void ImportProtocolsFromANB(TFormPeriody &AForm)
{
    if (!AskYesNo(QStringLiteral("Opravdu chcete importovat protokoly z ANB?\r\nAkce může mít za následek přečíslování "
                                 "některých nových protokolů!")))
        return;
    const TCustomer customer = AForm.GetSelectedCustomer();
    TDM1 &dm = *DM1();
    // The highest protocol number of this customer that has an ANBID, or 0 if there is none. With
    // IDs on 3 and 5 but not on 7 it is 5, so new local protocols do not raise it.
    const qint64 from = db::Statement::QueryValue(dm.Database(), nullptr,
                                                  QStringLiteral("select coalesce(max(PROTOKOL),0) from APROTOKOLYPERIODY "
                                                                 "where ZO = :P_ZO and DIVIZE = :P_DIVIZE and EVCISLO = "
                                                                 ":P_EVCISLO and ANBID is not null"),
                                                  {{QStringLiteral("P_ZO"), customer.ZO},
                                                   {QStringLiteral("P_DIVIZE"), customer.Divize},
                                                   {QStringLiteral("P_EVCISLO"), customer.EvCislo}})
                            .toLongLong();
    // Declared outside the block because the closing message needs them; the import fills welders
    // and exams by reference.
    qint64 protocols = 0, welders = 0, exams = 0;
    {
        // The inner block makes both guards run before the message: first the connection is
        // released, then the protocols are reloaded, even after a failed import.
        const auto refresh = qScopeGuard([&AForm] {
            try {
                AForm.RefreshProtocols();
            } catch (const std::exception &) {
                // The import's own outcome stands.
            }
        });
        AForm.UseDMANB(true);
        const auto release = qScopeGuard([&AForm] { AForm.ReleaseDMANB(); });
        TDMANB *anb = AForm.DMANB();
        if (!anb)
            throw Exception(QStringLiteral("Připojení k databázi ANB není aktivní"));
        QString pin = CheckCustomerPIN(AForm, *anb, customer);
        protocols = anb->ImportSafetyProtocols(customer, pin, from, welders, exams);
    }
    // Reached when the import has returned normally; an exception skips it.
    ShowInfoFmt(QStringLiteral("Importováno %1 protokolů, %2 svářečů, %3 zkoušek protokolu"), protocols, welders, exams);
}
