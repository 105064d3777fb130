/*
 * Gives schema tests a fixture whose SetUp creates the database that the helpers then reach
 * through Db(). Exec, Value and Column hand db::Statement a null transaction, so a test need not
 * manage transactions itself; Count and AddWelder are built on Value. A derived fixture that
 * overrides SetUp must call this one first, because Db() dereferences m_database.
 */
#pragma once
// A fresh embedded database built from resources/db for each test, with
// small helpers to run statements in their own committed transactions.

#include "platform/db/FbError.h"
#include "platform/db/Statement.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_database = testsupport::TempDatabase::CreateEmbedded(testsupport::TempDatabase::Schema::Full);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a null
        // m_database.
        ASSERT_TRUE(m_database);
    }

    db::Attachment &Db() { return m_database->Db(); }

    void Exec(const QString &sql, const QVariantMap &params = {})
    {
        db::Statement::ExecuteSql(Db(), nullptr, sql, params);
    }

    QVariant Value(const QString &sql, const QVariantMap &params = {})
    {
        return db::Statement::QueryValue(Db(), nullptr, sql, params);
    }

    // The first column of every row.
    QVariantList Column(const QString &sql, const QVariantMap &params = {})
    {
        db::Statement statement(Db(), nullptr, sql);
        statement.SetParams(params);
        statement.Execute();
        QVariantList values;
        while (statement.Fetch())
            values << statement.Value(0);
        statement.Close();
        return values;
    }

    qint64 Count(const QString &table, const QString &where = QString(), const QVariantMap &params = {})
    {
        // The table name and condition become part of the SQL text; only values named in params
        // are bound.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return Value(sql, params).toLongLong();
    }

    // Adds a welder through the procedure the welder dialog uses; returns his ID.
    qint64 AddWelder(const QString &surname, const QDate &birth, const QString &code)
    {
        // The first name is fixed, so tests vary surname, birth date and code only.
        return Value(QStringLiteral("EXECUTE PROCEDURE PROC_PRIDEJSVARECE(:P_DATUMNAR, :P_DATUMNAR1, :P_PRIJMENI, :P_JMENO)"),
                     {{QStringLiteral("P_DATUMNAR"), birth},
                      {QStringLiteral("P_DATUMNAR1"), code},
                      {QStringLiteral("P_PRIJMENI"), surname},
                      {QStringLiteral("P_JMENO"), QStringLiteral("Jan")}})
            .toLongLong();
    }

private:
    std::unique_ptr<testsupport::TempDatabase> m_database;
};
