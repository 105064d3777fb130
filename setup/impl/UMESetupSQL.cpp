/*
 * Answers catalogue questions and switches triggers for the setup, each through a helper object
 * made for the one call on the caller's connection and transaction. Nothing is kept between calls,
 * and nothing is committed here, so the caller decides when a change takes effect. Activating and
 * deactivating share one routine and differ only in the flag they pass.
 */
#include "setup/impl/UMESetupSQL.h"

#include "dbadmin/UMFBDBSchemaHelpers.h"

#include <QStringList>

namespace {

int SetTriggersActive(db::Attachment &AConnection, bool AIncludeDatabaseTriggers, db::Transaction *ATransaction,
                      IMDBProgress *AProgress, bool AActive)
{
    TMDBSchemaHelper helper(AConnection, TMDBBuild::IBDAC);
    QStringList conditions;
    // A trigger without a relation belongs to the database rather than to a table, so this
    // condition leaves it out.
    if (!AIncludeDatabaseTriggers)
        conditions << QStringLiteral("RDB$RELATION_NAME is not null");
    // The flag may be null for user objects; coalesce counts that as 0, so that those triggers are
    // not lost from the list.
    conditions << QStringLiteral("coalesce(RDB$SYSTEM_FLAG,0)=0");
    QStringList triggers;
    helper.GetNameList(triggers,
                       QStringLiteral("select Trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where ")
                           + conditions.join(QStringLiteral(" and ")),
                       {}, ATransaction);
    // The names are read completely before the first trigger is changed. Earlier states are not
    // noted, so activating also turns on triggers that were inactive before a deactivation.
    for (const QString &trigger : triggers)
        helper.SetTriggerActive(trigger, AActive, AProgress, ATransaction);
    // This is the number of triggers selected, including those that already had the wanted state.
    return static_cast<int>(triggers.size());
}

} // namespace

int IBDACDeactivateTriggers(db::Attachment &AConnection, bool AIncludeDatabaseTriggers, db::Transaction *ATransaction,
                            IMDBProgress *AProgress)
{
    return SetTriggersActive(AConnection, AIncludeDatabaseTriggers, ATransaction, AProgress, false);
}

int IBDACActivateTriggers(db::Attachment &AConnection, bool AIncludeDatabaseTriggers, db::Transaction *ATransaction,
                          IMDBProgress *AProgress)
{
    return SetTriggersActive(AConnection, AIncludeDatabaseTriggers, ATransaction, AProgress, true);
}

QString IBDACGetDatabaseCharset(db::Attachment &AConnection, db::Transaction *ATransaction)
{
    return TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC)
        .QueryValue(QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE"), 0, {}, ATransaction)
        .toString()
        .trimmed();
}

QString IBDACGetPrimaryKeyFields(db::Attachment &AConnection, const QString &ATable, db::Transaction *ATransaction)
{
    TFIBDatabaseHelper helper(AConnection, TMDBBuild::IBDAC);
    helper.CheckObjectExists(obj_relation, ATable, ATransaction);
    const QString index =
        helper
            .QueryValue(QStringLiteral("select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS where RDB$RELATION_NAME = ? "
                                       "and upper(RDB$CONSTRAINT_TYPE) = 'PRIMARY KEY'"),
                        0, {ATable}, ATransaction)
            .toString()
            .trimmed();
    // A table without a primary key gives an empty string, not an error.
    if (index.isEmpty())
        return QString();
    helper.CheckObjectExists(obj_index, index, ATransaction);
    QStringList fields;
    // The key's columns are the segments of its index. The sort keeps their order within the key,
    // so a key on ID and then LANG gives "ID;LANG".
    helper.GetNameList(fields,
                       QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = ? "
                                      "order by RDB$FIELD_POSITION"),
                       {index}, ATransaction);
    return fields.join(QLatin1Char(';'));
}

bool IBDACProcedureParamHasDefault(db::Attachment &AConnection, const QString &AProcedure, const QString &AParam,
                                   db::Transaction *ATransaction)
{
    return TFIBDatabaseHelper(AConnection, TMDBBuild::IBDAC).ProcedureParamHasDefault(AProcedure, AParam, ATransaction);
}
