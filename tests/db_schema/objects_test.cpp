// A database built from the scripts holds every object of the list kept
// beside them (resources/db/objects.txt), with the columns and parameters
// the list names, and the version the program expects.

#include "SchemaTestBase.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// One entry of the list. Line is its 1-based line number, used in fault messages; Kind is "?" when
// the line did not parse, and Name then holds the whole line.
struct ListedObject
{
    QString Kind;
    QString Name;
    QStringList Columns;
    int Line = 0;
};

// Gives the entries in file order. The result is empty both when the file cannot be opened and
// when it holds no entries, so a caller has to check for that, as the first test does.
QList<ListedObject> ReadObjectList()
{
    QFile file(testsupport::DatabaseScriptsDir() + QStringLiteral("/objects.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<ListedObject> objects;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splits "TABLE WPS: WPS, TLOUSTKA" into TABLE, WPS and " WPS, TLOUSTKA"; the part from the
    // colon on is optional. The class [\w$] is needed because \w does not match "$".
    static const QRegularExpression entry(QStringLiteral(R"(^(\w+)\s+([\w$]+)\s*(?::(.*))?$)"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        ListedObject object;
        object.Line = i + 1;
        if (!match.hasMatch()) {
            // A line that does not parse is kept, not skipped: ExistsSql knows no kind "?", so
            // Check reports it with its line number.
            object.Kind = QStringLiteral("?");
            object.Name = line;
        } else {
            object.Kind = match.captured(1);
            object.Name = match.captured(2);
            for (const QString &column : match.captured(3).split(QLatin1Char(','), Qt::SkipEmptyParts))
                object.Columns << column.trimmed();
        }
        objects << object;
    }
    return objects;
}

class ObjectsTest : public SchemaTest
{
protected:
    // The catalogue query that lists an object of the kind by name, and the
    // one that lists its columns or parameters (empty when it has none).
    static QString ExistsSql(const QString &kind)
    {
        // RDB$RELATIONS holds tables and views alike, and only a view has RDB$VIEW_BLR set. A view
        // listed as TABLE therefore counts 0 and is reported as missing.
        if (kind == QLatin1String("TABLE"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N AND RDB$VIEW_BLR IS NULL");
        if (kind == QLatin1String("VIEW"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N AND RDB$VIEW_BLR IS NOT NULL");
        if (kind == QLatin1String("PROCEDURE"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N");
        if (kind == QLatin1String("FUNCTION"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = :N");
        if (kind == QLatin1String("GENERATOR"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :N");
        if (kind == QLatin1String("EXCEPTION"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :N");
        if (kind == QLatin1String("DOMAIN"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :N");
        // Only active triggers count, so one that exists but is switched off is reported as
        // missing.
        if (kind == QLatin1String("TRIGGER"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N AND RDB$TRIGGER_INACTIVE = 0");
        if (kind == QLatin1String("ROLE"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = :N");
        if (kind == QLatin1String("COLLATION"))
            return QStringLiteral("SELECT COUNT(*) FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME = :N");
        return {};
    }

    // TRIM takes off the blanks that pad names in the catalogue; Check compares them exactly in
    // C++, where the padding would matter. Parameters are not filtered by direction, so input and
    // output names both match.
    static QString MembersSql(const QString &kind)
    {
        if (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW"))
            return QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :N");
        if (kind == QLatin1String("PROCEDURE"))
            return QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = :N");
        return {};
    }

    // What is wrong with one listed object, or an empty text.
    QString Check(const ListedObject &object)
    {
        const QString existsSql = ExistsSql(object.Kind);
        if (existsSql.isEmpty())
            return QStringLiteral("unknown kind %1").arg(object.Kind);
        const QVariantMap name{{QStringLiteral("N"), object.Name}};
        // Names are bound as they stand in the list, and Firebird stores unquoted names in upper
        // case, so the list must spell those in upper case.
        if (Value(existsSql, name).toLongLong() != 1)
            return QStringLiteral("missing");
        if (object.Columns.isEmpty())
            return {};
        QStringList present;
        for (const QVariant &member : Column(MembersSql(object.Kind), name))
            present << member.toString();
        QStringList missing;
        // The comparison goes one way: a column in the database that the list does not name is no
        // fault.
        for (const QString &column : object.Columns)
            if (!present.contains(column))
                missing << column;
        return missing.isEmpty() ? QString() : QStringLiteral("without ") + missing.join(QStringLiteral(", "));
    }
};

TEST_F(ObjectsTest, EveryListedObjectExistsWithItsColumns)
{
    const QList<ListedObject> objects = ReadObjectList();
    ASSERT_FALSE(objects.isEmpty()) << "objects.txt not found or empty";
    QStringList faults;
    for (const ListedObject &object : objects) {
        const QString fault = Check(object);
        if (!fault.isEmpty())
            faults << QStringLiteral("line %1: %2 %3 %4").arg(object.Line).arg(object.Kind, object.Name, fault);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ObjectsTest, ListCoversEveryTableViewAndProcedureOfTheScripts)
{
    // The reverse check goes by name alone, so an entry of another kind with the same name also
    // satisfies it.
    QStringList listed;
    for (const ListedObject &object : ReadObjectList())
        listed << object.Name;
    // RDB$SYSTEM_FLAG may be NULL for user objects, hence the COALESCE; a bare comparison with 0
    // would drop those rows. RDB$RELATIONS is not filtered by RDB$VIEW_BLR here, so it yields both
    // tables and views.
    const QVariantList names = Column(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "UNION ALL SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    QStringList unlisted;
    for (const QVariant &name : names)
        if (!listed.contains(name.toString()))
            unlisted << name.toString();
    EXPECT_TRUE(unlisted.isEmpty()) << "not in objects.txt: " << unlisted.join(QStringLiteral(", ")).toStdString();
}

TEST_F(ObjectsTest, VersionIsFourFourZeroInOneRow)
{
    EXPECT_EQ(Value(QStringLiteral("SELECT MAJORVERSION || '.' || MINORVERSION || '.' || RELEASEVERSION AS VER FROM POPISDB")).toString(),
              QStringLiteral("4.4.0"));
    EXPECT_EQ(Count(QStringLiteral("POPISDB")), 1);
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO POPISDB (ID, MAJORVERSION, MINORVERSION) VALUES (2, 5, 0)")), db::EFbError);
}

TEST_F(ObjectsTest, LocalUserPasswordHoldsTheWholeDigest)
{
    // The byte 0xAB alone is not valid UTF-8, so a column that cut the value short, padded it or
    // converted it as UTF-8 text would not give the same 64 bytes back.
    const QByteArray digest(64, '\xAB');
    Exec(QStringLiteral("INSERT INTO USERS (USER_NAME, PASSWD) VALUES (:U, :P)"),
         {{QStringLiteral("U"), QStringLiteral("novak")}, {QStringLiteral("P"), digest}});
    EXPECT_EQ(Value(QStringLiteral("SELECT PASSWD FROM USERS WHERE USER_NAME = 'novak'")).toByteArray(), digest);
}

} // namespace
