/*
 * Keeps the program's choice lists in memory: some are filled once from constants and exam rule
 * tables, the others are read from the database by a registered statement and refreshed when they
 * grow old. Construction fills the fixed lists and only registers the database ones, so no list
 * statement runs until OpenDataset, OpenDatasets or Staty asks for rows. A load goes from the
 * registry entry through LoadPresetFromSQL to CopyQueryToMemData, which also takes the columns
 * from the result when the list has none. The loads share one read-only transaction, and whichever
 * method started it must end it. Reset puts the registered lists back to unloaded.
 */
#include "core/UDMPresets.h"

#include "core/UDM1.h"
#include "examrules/UMEENCodeLists.h"
#include "examrules/UMEISO17672Solders.h"
#include "examrules/UMEISO4063Methods.h"
#include "examrules/UMEWeldersTPGExam.h"
#include "platform/db/Statement.h"

namespace {

// Set by SetDMPresets and not owned here; the destructor of the object it points to sets it back
// to null.
TDMPresets *GDMPresets = nullptr;

// The type of the values a result column gives (see the type mapping of
// db::Statement).
QMetaType::Type ColumnValueType(const db::Column &AColumn)
{
    // For text columns the low byte of the subtype is the character set number and the higher bits
    // hold the collation, hence the 0xFF mask below. Character set 1 is OCTETS, raw bytes that
    // must not be decoded as text.
    constexpr short charsetOctets = 1;
    switch (AColumn.SqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return (AColumn.SubType & 0xFF) == charsetOctets ? QMetaType::QByteArray : QMetaType::QString;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A negative scale marks a NUMERIC or DECIMAL stored as a scaled integer: with scale -2
        // the stored 1250 means 12.50, so the column counts as Double whatever its integer width.
        if (AColumn.Scale < 0)
            return QMetaType::Double;
        return AColumn.SqlType == SQL_INT64 ? QMetaType::LongLong : QMetaType::Int;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    case SQL_BLOB:
        // Blob subtype 1 is text; every other subtype is taken as bytes.
        return AColumn.SubType == 1 ? QMetaType::QString : QMetaType::QByteArray;
    default:
        return QMetaType::UnknownType;
    }
}

TMPresetField TextField(const QString &AName, int ASize = 0, const QString &ACaption = QString())
{
    return {AName, QMetaType::QString, ASize, ACaption};
}

TMPresetField TypedField(const QString &AName, QMetaType::Type AType, const QString &ACaption = QString())
{
    return {AName, AType, 0, ACaption};
}

// The columns of a code list: the code, its text and, for the layer list,
// the Boolean between them.
enum class TMCodeColumns { CodeText, CodeBoolText };

// Values are matched to the list's fields by position, so AColumns must agree with the fields the
// list was created with: code and text, or code, Boolean and text.
void AppendCodeList(TMPresetList &AList, const TMECodeList &ARows, TMCodeColumns AColumns = TMCodeColumns::CodeText)
{
    for (const TMECodeListItem &item : ARows) {
        if (AColumns == TMCodeColumns::CodeBoolText)
            AList.AppendRow({item.Code, item.BoolValue, item.Description});
        else
            AList.AppendRow({item.Code, item.Description});
    }
}

// A row without a Boolean. Passing {} as the code gives a null QVariant, which is how the fixed
// lists below hold their "not entered" choice.
TMECodeListItem Row(const QVariant &ACode, const QString &AText)
{
    return {ACode, AText, {}};
}

} // namespace

// Null until SetDMPresets has been called, and again once the object set there is destroyed.
TDMPresets *DMPresets()
{
    return GDMPresets;
}

void SetDMPresets(TDMPresets *APresets)
{
    GDMPresets = APresets;
}

// Now is a replaceable clock that decides the age of the loaded lists. The constructor passes this
// object neither to SetDMPresets nor to the data module's SetPresets; that is left to the creator.
TDMPresets::TDMPresets(TDM1 &ADataModule, QObject *AParent)
    : QObject(AParent), Now([] { return QDateTime::currentDateTime(); }), FDataModule(ADataModule),
      FTrPresets(ADataModule.Database(), db::TransactionOptions::ReadOnlyCommitted())
{
    CreateFixedLists();
    RegisterDatabaseLists();
}

// Each of the two pointers is cleared only while it still points to this object, so a successor
// that was installed before this one is destroyed stays in place.
TDMPresets::~TDMPresets()
{
    if (FDataModule.Presets() == this)
        FDataModule.SetPresets(nullptr);
    if (GDMPresets == this)
        GDMPresets = nullptr;
}

// ---- lists ------------------------------------------------------------------

TMPresetList *TDMPresets::CreateList(const QString &AName, const TMPresetFields &AFields)
{
    // The list gets this object as its parent, and FLists keeps a plain pointer to it for the
    // lookup by name.
    auto *list = new TMPresetList(AName, AFields, this);
    FLists.push_back(list);
    return list;
}

// The first list that accepts the name wins, fixed and database lists alike; null when there is
// none, so a caller with an uncertain name has to check.
TMPresetList *TDMPresets::List(const QString &AName) const
{
    for (TMPresetList *list : FLists)
        if (list->HasName(AName))
            return list;
    return nullptr;
}

// These lists never enter FRegistry. OpenDatasets and Reset therefore leave them alone, and
// OpenDataset raises for them because LocatePreset finds no entry.
void TDMPresets::CreateFixedLists()
{
    // Creates the list and fills it in one step. The order of AFields has to follow the order in
    // which AppendCodeList puts the values.
    const auto codeList = [this](const QString &AName, const TMPresetFields &AFields, const TMECodeList &ARows,
                                 TMCodeColumns AColumns = TMCodeColumns::CodeText) {
        AppendCodeList(*CreateList(AName, AFields), ARows, AColumns);
    };
    const QString popis = QStringLiteral("POPIS");
    const QString zkratka = QStringLiteral("ZKRATKA");

    // Kept here.
    codeList(QStringLiteral("dxmdZnamka"),
             {TypedField(QStringLiteral("ZNAMKA"), QMetaType::Int, QStringLiteral("Známka")),
              TextField(popis, 0, QStringLiteral("Výsledek"))},
             {Row(1, QStringLiteral("prospěl")), Row(2, QStringLiteral("prospěl")), Row(3, QStringLiteral("prospěl")),
              Row(4, QStringLiteral("neprospěl")), Row({}, QStringLiteral("nezadáno"))});
    // Three states: true, false and a null code for a result not yet entered, so a reader must
    // test for null before reading the value as a Boolean.
    codeList(QStringLiteral("dxmdVyhovel"), {TypedField(QStringLiteral("VYSLEDEK"), QMetaType::Bool), TextField(popis)},
             {Row(true, QStringLiteral("Vyhověl")), Row(false, QStringLiteral("Nevyhověl")),
              Row({}, QStringLiteral("Nezadáno"))});
    codeList(QStringLiteral("dxmdTypOdber"), {TextField(QStringLiteral("TYPODBER"), 1), TextField(popis)},
             {Row(QStringLiteral("S"), QStringLiteral("Svářečská škola")),
              Row(QStringLiteral("T"), QStringLiteral("Pověřený sv. technik")),
              Row(QStringLiteral(""), QStringLiteral(""))});
    codeList(QStringLiteral("dxmdDivize"), {TypedField(QStringLiteral("DIVIZE"), QMetaType::Int), TextField(popis, 50)},
             {Row(1, QStringLiteral("1. divize")), Row(2, QStringLiteral("2. divize")),
              Row(3, QStringLiteral("3. divize"))});
    codeList(QStringLiteral("dxmdStupenMechanizace"), {TextField(zkratka, 1), TextField(popis, 25)},
             {Row(QStringLiteral("R"), QStringLiteral("Ruční")),
              Row(QStringLiteral("C"), QStringLiteral("Částečně mechanizovaný")),
              Row(QStringLiteral("P"), QStringLiteral("Plně mechanizovaný")),
              Row(QStringLiteral("A"), QStringLiteral("Automatický")), Row({}, QStringLiteral("Nezadáno"))});
    codeList(QStringLiteral("dxmdZpusobNanaseniPajky"), {TextField(zkratka, 2), TextField(popis)},
             {Row(QStringLiteral("FF"), QStringLiteral("Přímé nanášení")),
              Row(QStringLiteral("PP"), QStringLiteral("Předem uložená pájka"))});
    codeList(QStringLiteral("dxmdSmerNanaseniPajky"), {TextField(zkratka, 2), TextField(popis, 40)},
             {Row(QStringLiteral("H"), QStringLiteral("Horizontální nanášení")),
              Row(QStringLiteral("VD"), QStringLiteral("Vertikální nanášení směrem dolů")),
              Row(QStringLiteral("VU"), QStringLiteral("Vertikální nanášení směrem nahoru"))});
    codeList(QStringLiteral("dxmdPrenosKovu"), {TextField(zkratka, 1), TextField(popis, 25)},
             {Row(QStringLiteral("D"), QStringLiteral("Zkratový přenos")),
              Row(QStringLiteral("G"), QStringLiteral("Kapkový přenos")),
              Row(QStringLiteral("S"), QStringLiteral("Sprchový přenos")),
              Row(QStringLiteral("P"), QStringLiteral("Impulzní přenos")), Row({}, QStringLiteral(""))});

    // From the code tables of the exam rules, each closed by a null row
    // (all the standards, without one).
    codeList(QStringLiteral("dxmdTvar"), {TextField(QStringLiteral("TVAR"), 1), TextField(popis, 10)},
             AddFormsToDataset(true));
    codeList(QStringLiteral("dxmdDruhSvaru"), {TextField(QStringLiteral("DRUH"), 3), TextField(popis)},
             AddWeldTypesToDataset(true));
    codeList(QStringLiteral("dxmdKoren1"),
             {TextField(QStringLiteral("KOREN"), 2, QStringLiteral("Značka")),
              TextField(popis, 25, QStringLiteral("Popis"))},
             AddWeldDetailsToDataset(true));
    codeList(QStringLiteral("dxmdKoren2"), {TextField(QStringLiteral("KOREN")), TextField(popis)},
             AddBackingsToDataset(true));
    codeList(QStringLiteral("dxmdVicevrstvy"),
             {TextField(QStringLiteral("VICEVRSTVY"), 2), TypedField(QStringLiteral("HODNOTA"), QMetaType::Bool),
              TextField(popis, 25)},
             TENMultiRunWeld::AddRunWeldsToDataset(true), TMCodeColumns::CodeBoolText);
    codeList(QStringLiteral("dxmdSmerSvarovani"), {TextField(QStringLiteral("SMERSVAROVANI"), 2), TextField(popis, 25)},
             AddWeldDirectionsToDataset(true));
    codeList(QStringLiteral("dxmdPajky"), {TextField(zkratka, 7), TextField(popis, 30)},
             TENSolderRec::AddSoldersToDataset(true));
    codeList(QStringLiteral("dxmdPridMatSkupina"), {TextField(zkratka, 3), TextField(popis, 50)},
             TENMethod::GetFillMatGroups(true));
    // The standard's name goes into NORMA; POPIS stays empty.
    codeList(QStringLiteral("dxmdENNormy"),
             {TypedField(QStringLiteral("CISLOEN"), QMetaType::Int), TextField(QStringLiteral("NORMA")),
              TextField(popis, 200)},
             TENNorm::AddENNormsToDataset({}));
    codeList(QStringLiteral("dxmdDruhPajenehoSpoje"), {TextField(QStringLiteral("DRUH"), 3), TextField(popis, 15)},
             AddJointTypesToDataset(true));
    codeList(QStringLiteral("dxmdTestSystems"),
             {TypedField(QStringLiteral("KOD"), QMetaType::Int), TextField(popis, 30)},
             TMEWeldersTPG927Exam::AddTestSystemsToDataset(true));
    codeList(QStringLiteral("dxmdTPGExamTypes"),
             {TypedField(QStringLiteral("KOD"), QMetaType::Int), TextField(popis, 30)},
             TMEWeldersTPG927Exam::AddTPG927ExamTypesToDataset(true));
}

void TDMPresets::RegisterDatabaseLists()
{
    // The base materials sort by the designation without its last two
    // characters (when it has a full stop) padded to six places, then by
    // its last character.
    const struct
    {
        const char *Name;
        const char *Description;
        // The statement also fixes the order of the rows, as they are appended in the order they
        // are fetched. The plastics groups sort by two numbers, the first character and the text
        // from the third on, so 1.9 comes before 1.10; a group where either part is not a number
        // makes the whole load fail.
        const char *Sql;
    } lists[] = {
        {"dxmdZaklmatPopis", "Základní materiály",
         "select ZAKLMAT, POPIS from (select trim(ZAKLMAT) as ZAKLMAT, trim(POPIS) as POPIS,lpad(iif(ZAKLMAT like "
         "'%.%', substring(ZAKLMAT from 1 for char_length(ZAKLMAT) - 2), ZAKLMAT), 6, ' ') as Z1,iif(ZAKLMAT like "
         "'%.%', substring(ZAKLMAT from char_length(ZAKLMAT)), null) as Z2 from ZAKLMAT_POPIS order by Z1, Z2) as "
         "ZAKLMAT_POPIS"},
        {"dxmdMetodyPopis", "Metody svařování", "select * from METODY_POPIS order by METODA"},
        {"dxmdPridmatPopis", "Přídavné materiály", "select * from PRIDMAT_POPIS order by PRIDMAT"},
        {"dxmdZaklmat", "Základní materiály",
         "select CISLOEN, ZAKLMAT, POPIS from (select ZAKLMAT.*,lpad(iif(ZAKLMAT like '%.%', substring(ZAKLMAT from 1 "
         "for char_length(ZAKLMAT) - 2), ZAKLMAT), 6, ' ') as Z1,iif(ZAKLMAT like '%.%', substring(ZAKLMAT from "
         "char_length(ZAKLMAT)), null) as Z2 from ZAKLMAT order by Z1, Z2) as ZAKLMAT"},
        {"dxmdMetody", "Metody svařování", "select * from METODY order by METODA"},
        {"dxmdPridmat", "Přídavné materiály", "select * from PRIDMAT order by PRIDMAT"},
        {"dxmdPolohy", "Polohy svařování", "select * from POLOHY order by POLOHA"},
        {"dxmdDruhySpoju", "Druhy spojů", "select * from DRUHYSPOJU order by DRUH"},
        {"dxmdOchrplyn", "Ochranné plyny", "select * from OCHRPLYNY order by OCHRPLYN"},
        {"dxmdProtokolyZakladni", "Předvolby základních kurzů", "select * from TEXTPROTOKOLYZAKLADNI order by ZKOUSKA"},
        {"dxmdProtokolyDelnici", "Předvolby zaškolených pracovníků",
         "select * from TEXTPROTOKOLYDELNICI order by ZKOUSKA"},
        {"dxmdPlastyModuly", "Moduly pro svařování plastů", "select * from PLASTYMODULY order by MODUL"},
        {"dxmdPlastySkupiny", "Skupiny svařování plastů",
         "select * from PLASTYSKUPINY order by cast(substring (SKUPINA from 1 for 1) as "
         "smallint),cast(substring(SKUPINA "
         "from 3) as smallint)"},
        {"dxmdSkoly", "Seznam sv. škol",
         "select ZO, DIVIZE, EVCISLO, C_EVCISLO from SKOLY order by ZO, DIVIZE, EVCISLO"},
        {"dxmdTechnologove", "Seznam sv. techniků",
         "select ZO, DIVIZE, EVCISLO, C_EVCISLO, C_JMENO from TECHNOLOGOVE order by ZO, DIVIZE, EVCISLO"},
        {"dxmdOdber", "Seznam škol a techniků",
         "select ODBER.*, cast(null as char(5)) as PIN from (select 'T' as TYPODBER, ZO, DIVIZE, EVCISLO, C_EVCISLO, "
         "ADRESA,         MISTOZKOUSKY,         'Technolog ' || C_EVCISLO || ' - ' ||         C_JMENO as "
         "C_FULLEVCISLO  from TECHNOLOGOVE  union  select 'S' as TYPODBER, ZO, DIVIZE, EVCISLO, C_EVCISLO, ADRESA,     "
         " "
         "   MISTOZKOUSKY,         'Škola ' || C_EVCISLO as C_FULLEVCISLO  from SKOLY) as ODBER order by TYPODBER, ZO, "
         "DIVIZE, EVCISLO"},
        {"dxmdATBPlasty", "Seznam ATB plastů",
         "select ATBPLASTY as ATB,'ATB ' || ATBPLASTY || ' (škola ' || C_EVCISLO || ')' as POPIS from SKOLY where "
         "ATBPLASTY > 0"},
        {"dxmdPodniky", "Seznam firem", "select ID, NAZEV, MESTO from PODNIKY"},
        {"dxmdStaty", "Seznam států", "select * from STATY order by NAZEV"},
        {"dxmdOkresy", "Seznam okresů", "select OKRES from PSC group by OKRES order by OKRES"},
    };
    // The lists are created without fields; their columns come from the first result loaded into
    // them. All of them are registered for automatic loading.
    for (const auto &l : lists)
        RegisterPreset(CreateList(QString::fromUtf8(l.Name)), QString::fromUtf8(l.Sql), DefaultRefreshTime, true,
                       QString::fromUtf8(l.Description));
}

// ---- registry ---------------------------------------------------------------

void TDMPresets::RegisterPreset(TMPresetList *AList, const QString &ASQL, int ARefreshTime, bool AAutoLoad,
                                const QString &ADescription)
{
    // Names are compared without regard to case, so two entries differing only in case count as
    // duplicates and the second one raises.
    for (const TMPresetRegistration &p : FRegistry)
        if (p.ComponentName.compare(AList->Name(), Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("Dataset %1 již existuje v seznamu předvoleb").arg(AList->Name()));
    TMPresetRegistration p;
    p.ComponentName = AList->Name();
    p.Description = ADescription;
    p.SqlText = ASQL;
    // In seconds, since IsPresetStale compares it with secsTo.
    p.RefreshTime = ARefreshTime;
    p.AutoLoad = AAutoLoad;
    p.List = AList;
    FRegistry.push_back(std::move(p));
}

// An entry is stale only when its age exceeds the refresh time: with 60 seconds, a list loaded at
// 10:00:00 is still fresh at 10:01:00 and stale at 10:01:01. If the clock is set back the age
// turns negative and the list counts as fresh until the clock has caught up.
bool TDMPresets::IsPresetStale(const TMPresetRegistration &APreset) const
{
    return !APreset.IsValid || APreset.LoadTime.isNull() || APreset.LoadTime.secsTo(Now()) > APreset.RefreshTime;
}

// Looks the list up by its address, not its name, and returns the entry itself so that OpenDataset
// can update its state. A null or unregistered list raises.
TMPresetRegistration &TDMPresets::LocatePreset(const TMPresetList *AList)
{
    for (TMPresetRegistration &p : FRegistry)
        if (AList && p.List == AList)
            return p;
    throw Exception(
        QStringLiteral("Dataset %1 nebyl nalezen v seznamu předvoleb").arg(AList ? AList->Name() : QString()));
}

// ---- loading ----------------------------------------------------------------

int TDMPresets::OpenDataset(TMPresetList *AList, bool ABForce)
{
    // Looked up before the age is tested, so an unregistered list raises even when nothing would
    // be loaded. A result of 0 can mean either that the list was still fresh or that the statement
    // gave no rows.
    TMPresetRegistration &preset = LocatePreset(AList);
    if (!ABForce && !IsPresetStale(preset))
        return 0;
    // Not loaded until the new rows are in: a failed load leaves the list
    // empty and due for the next run.
    preset.IsValid = false;
    const int count = LoadPresetFromSQL(*AList, preset.SqlText, preset.Description);
    preset.IsValid = true;
    // Taken after the load, so the time a slow statement needs does not count towards the age.
    preset.LoadTime = Now();
    return count;
}

int TDMPresets::LoadPresetFromSQL(TMPresetList &AList, const QString &ASQL, const QString &ADescription)
{
    TMPresetListUpdate update(AList);
    AList.Clear();
    // Holds the description only while the load runs; both the normal end and the failure path
    // clear it.
    FCurrentDesc = ADescription;
    // True only when this call starts the transaction. Under OpenDatasets the transaction is
    // already running, so this stays false and the commit or rollback is left to OpenDatasets.
    bool started = false;
    // A failure leaves the list empty and the transaction as it was found;
    // the message names the engine's error and the statement.
    const auto failed = [&](const QString &AMessage) {
        // Rows copied before the failure are dropped here, so a half-filled list is never left
        // behind. When EnsureStarted itself raises, started is still false and no rollback is
        // tried.
        FCurrentDesc.clear();
        AList.Clear();
        if (started && FTrPresets.Active()) {
            try {
                FTrPresets.Rollback();
            } catch (const std::exception &) {
                // The load's own error is the one to report.
            }
        }
        return QStringLiteral("Chyba při načítání předvolby:\r\n%1:\r\n%2").arg(AMessage, ASQL);
    };
    try {
        started = FTrPresets.EnsureStarted();
        {
            // The inner block destroys the statement before the commit below, so that no open
            // cursor remains when its transaction ends.
            db::Statement query(FDataModule.Database(), &FTrPresets);
            query.Prepare(ASQL);
            query.Execute();
            CopyQueryToMemData(query, AList);
        }
        if (started)
            FTrPresets.Commit();
    } catch (Exception &e) {
        // The error keeps its class (a lost connection stays one).
        e.SetMessage(failed(e.Message()));
        // The bare throw passes on the same object, caught by reference, with the new message in
        // it. Writing "throw e" would copy it as a plain Exception and lose the derived class.
        throw;
    } catch (const std::exception &e) {
        // Errors from outside the Exception family do become a plain Exception here, with their
        // text read as UTF-8.
        throw Exception(failed(QString::fromUtf8(e.what())));
    }
    FCurrentDesc.clear();
    // The list was emptied at the start, so its row count is the number of rows just loaded.
    return AList.RowCount();
}

// Appends to whatever the list holds; emptying it first is the caller's part. It runs inside the
// caller's own TMPresetListUpdate on the same list, so that class has to bear nesting.
int TDMPresets::CopyQueryToMemData(db::Statement &AQuery, TMPresetList &AList)
{
    TMPresetListUpdate update(AList);
    // A list with two or more fields keeps them, so columns made at the first load stay until
    // Reset. A list with a single column, such as dxmdOkresy, gets its field anew at each load.
    if (AList.FieldCount() < 2) {
        TMPresetFields fields;
        for (int i = 0; i < AQuery.ColumnCount(); ++i)
            fields.append(TypedField(AQuery.ColumnAt(i).Alias, ColumnValueType(AQuery.ColumnAt(i))));
        AList.SetFields(fields);
    }
    // A column is copied into its namesake of the same type; the others
    // stay null.
    std::vector<int> source(static_cast<size_t>(AList.FieldCount()), -1);
    for (int f = 0; f < AList.FieldCount(); ++f) {
        const int column = AQuery.ColumnIndex(AList.Field(f).Name);
        // The types must be equal, with no conversion: an Int field whose namesake in the result
        // is a BIGINT, and so LongLong, keeps -1 as its source and stays null in every row.
        if (column >= 0 && ColumnValueType(AQuery.ColumnAt(column)) == AList.Field(f).Type)
            source[static_cast<size_t>(f)] = column;
    }
    int count = 0;
    QVariantList row;
    while (AQuery.Fetch()) {
        row.clear();
        // A field without a source still gets a null value, as the row is positional and leaving
        // one out would shift the values after it.
        for (const int column : source)
            row.append(column >= 0 ? AQuery.Value(column) : QVariant());
        AList.AppendRow(row);
        ++count;
    }
    return count;
}

// Without force, only lists marked for automatic loading that are also stale are read; with force,
// every registered list is. The result is the sum of the rows loaded. The first failure ends the
// run: later lists are not tried and the main window is not refreshed, while lists already loaded
// stay valid.
int TDMPresets::OpenDatasets(bool ABForce)
{
    // Starting the transaction here makes all the loads share it, since LoadPresetFromSQL then
    // finds it running and does not end it after each list.
    const bool started = FTrPresets.EnsureStarted();
    int total = 0;
    try {
        for (size_t i = 0; i < FRegistry.size(); ++i) {
            const TMPresetRegistration &p = FRegistry[i];
            if (!ABForce && (!p.AutoLoad || !IsPresetStale(p)))
                continue;
            total += OpenDataset(p.List, ABForce);
        }
    } catch (const std::exception &) {
        // The failed load did not start the transaction and so left it open; it is ended here,
        // unless it was already running when this method was called.
        if (started && FTrPresets.Active()) {
            try {
                FTrPresets.Rollback();
            } catch (const std::exception &) {
                // The load's own error is the one to report.
            }
        }
        throw;
    }
    if (started && FTrPresets.Active())
        FTrPresets.Commit();
    // Comes after the commit, so the form is refreshed with the loads finished. It also runs when
    // no list was due.
    RefreshMainWindow();
    return total;
}

void TDMPresets::RefreshMainWindow()
{
    if (IMDM1MainWindow *mainWindow = FDataModule.MainWindow())
        mainWindow->RefreshForm();
}

// ---- states -----------------------------------------------------------------

const QStringList &TDMPresets::Staty()
{
    // The names are cached apart from the list: a later reload of dxmdStaty does not change them,
    // only Reset makes the next call build them again. The caller gets a reference to the member,
    // so a held reference sees it emptied by Reset.
    if (FStaty.isEmpty())
        FillStringList();
    return FStaty;
}

void TDMPresets::FillStringList()
{
    TMPresetList *list = List(QStringLiteral("dxmdStaty"));
    // Without force, so rows that are still fresh are used as they are; otherwise the list is
    // loaded now, and a failed load raises to the caller of Staty.
    OpenDataset(list, false);
    // Collected in a local list first, so an error on the way leaves FStaty as it was.
    QStringList staty;
    for (int row = 0; row < list->RowCount(); ++row)
        staty.append(list->Value(row, QStringLiteral("STAT")).toString());
    FStaty = staty;
}

// ---- reset ------------------------------------------------------------------

void TDMPresets::Reset()
{
    // The columns came from the old database's statements too: the lists
    // are as at creation.
    for (TMPresetRegistration &p : FRegistry) {
        p.IsValid = false;
        p.LoadTime = QDateTime();
        // With no fields left, the next load builds the columns from the new result. Old ones
        // would otherwise be kept, and a column whose type differs in the new database would stay
        // null.
        p.List->SetFields({});
    }
    // The states come from the database as well; emptied, they are read again at the next call of
    // Staty. Reset itself loads nothing.
    FStaty.clear();
}
