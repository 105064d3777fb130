/*
 * Applies common rules to datasets: writer and time stamps on posting, a question before deleting,
 * user-name defaults and readable key errors. UserName supplies the name for both the stamps and
 * the defaults, and OnConnectionLost reports a broken connection to whoever set it. The text built
 * for a key violation starts with a fixed lead, by which the class recognises it again later.
 */
#include "core/UDM1DataSetEvents.h"

#include "core/base/MEUtils.h"
#include "core/base/UMEQuestions.h"
#include "platform/db/Statement.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString KZapsal = QStringLiteral("ZAPSAL");
const QString KZapsalDne = QStringLiteral("ZAPSALDNE");
const QString KeyViolationLead = QStringLiteral("Zadaná hodnota klíče již existuje");

// A dataset without the column answers false, so tables lacking ZAPSAL or ZAPSALDNE are posted
// without a stamp.
bool IsNullField(db::DataSet &ADataSet, const QString &AName)
{
    return ADataSet.FindField(AName) && ADataSet.Value(AName).isNull();
}

// The server's clock gives all workstations one common time; the local clock serves only without a
// connection. RDB$DATABASE is Firebird's system table with a single row, so the select yields one
// value.
QDateTime ServerTime(db::DataSet &ADataSet)
{
    if (db::Attachment *database = ADataSet.Database(); database && database->IsConnected())
        return db::Statement::QueryValue(*database, nullptr, QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE"))
            .toDateTime();
    return QDateTime::currentDateTime();
}

} // namespace

QString TDM1DataSetsContainer::CurrentUserName() const
{
    return UserName ? UserName() : QString();
}

void TDM1DataSetsContainer::DataSetEventOccurred(db::DataSet &ADataSet, db::DataSetEvent AEvent)
{
    switch (AEvent) {
    case db::DataSetEvent::BeforePost:
        // A dataset with its own handler gets no automatic stamps either; that handler must set
        // them if the table needs them.
        if (ADataSet.HasHandler(AEvent))
            return;
        if (IsNullField(ADataSet, KZapsal))
            ADataSet.SetValue(KZapsal, CurrentUserName());
        if (IsNullField(ADataSet, KZapsalDne))
            ADataSet.SetValue(KZapsalDne, ServerTime(ADataSet));
        return;
    case db::DataSetEvent::BeforeDelete:
        if (ADataSet.HasHandler(AEvent))
            return;
        if (!AskYesNo(QStringLiteral("Opravdu chcete odstranit záznam?"), MEMsgFlags::mbDefButton2))
            Abort();
        return;
    default:
        return;
    }
}

bool TDM1DataSetsContainer::ApplyDefaultValue(db::DataSet &ADataSet, int AField)
{
    // The catalogue keeps the clause with its keyword ("DEFAULT CURRENT_USER").
    static const QRegularExpression clause(QStringLiteral("^\\s*(DEFAULT\\s+)?(.*?)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "DEFAULT CURRENT_USER" leaves "CURRENT_USER" in group 2 and is handled here; "DEFAULT 0"
    // leaves "0" and the answer is false, with the field untouched.
    const QString expression = clause.match(ADataSet.Field(AField).DefaultSource).captured(2);
    if (expression.compare(QLatin1String("CURRENT_USER"), Qt::CaseInsensitive) != 0)
        return false;
    ADataSet.SetValue(AField, CurrentUserName());
    return true;
}

QString TDM1DataSetsContainer::KeyViolationMessage(const QString &AServerMessage)
{
    static const QRegularExpression constraint(QStringLiteral("constraint \"([^\"]*)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the server's
    // text is not replaced. Without a quoted constraint in that text the name comes out empty.
    return KeyViolationLead + QStringLiteral(", chyba primárního nebo unikátního klíče \"%1\":\r\n\r\n%2")
                                  .arg(constraint.match(AServerMessage).captured(1), AServerMessage);
}

bool TDM1DataSetsContainer::IsKeyViolationMessage(const QString &AMessage)
{
    return AMessage.startsWith(KeyViolationLead);
}

void TDM1DataSetsContainer::DatabaseError(db::DataSet &ADataSet, db::EFbError &AError)
{
    Q_UNUSED(ADataSet)
    if (AError.IsKeyViolation())
        AError.SetMessage(KeyViolationMessage(AError.Message()));
    else if (AError.IsConnectionLost() && OnConnectionLost)
        OnConnectionLost();
}
