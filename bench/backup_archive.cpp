// The backup of a database of about 200 MB into each archive format, side
// by side with the outside programs doing the same work:
//
//   BM_Backup/fbk/gbak            gbak -b alone (the engine's own backup tool)
//   BM_Backup/fbk/ours            IBDACServiceBackup into a plain .fbk
//   BM_Backup/zip/gbak_plus_bsdtar  gbak, then bsdtar (libarchive) into an
//                                 AES-256 zip at our compressor's level
//   BM_Backup/zip/ours            IBDACServiceBackup into .zip
//   BM_Backup/7z/gbak_plus_7zz    gbak, then 7zz (LZMA2, encrypted headers)
//   BM_Backup/7z/ours             IBDACServiceBackup into .7z
//   BM_Backup/fxc/gbak_plus_bzip2 gbak, then bzip2 at our level (no outside
//                                 program writes .fxc; the AES-GCM layer has
//                                 no counterpart there)
//   BM_Backup/fxc/ours            IBDACServiceBackup into .fxc
//
// Each case of ours prints "x_gbak_plus": its time over that of gbak plus
// the compressor program (over gbak alone for .fbk), the reference measured
// once per run. The goal is at most 1.2. "size_MB" is the file written.
//
// The database is built once from resources/db and filled with welders
// (a note and a photo each) and their exams; it is kept in the temp folder
// under DatabaseVersion and reused by later runs.

#include "dbadmin/UMDBFlexCompress.h"
#include "dbadmin/UMDBJcl7zCompress.h"
#include "dbadmin/UMIBDACServiceThread.h"
#include "platform/db/EmbeddedEngine.h"
#include "platform/db/SqlScript.h"
#include "platform/db/Statement.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace {

// Changes whenever the schema scripts' use or the fill below changes, so
// that an older cached database is not measured.
constexpr const char *DatabaseVersion = "v1";
constexpr qint64 TargetBytes = 200LL * 1024 * 1024;
constexpr int RowsPerTransaction = 2000;
constexpr int WeldersPerCourse = 200;

// The one school and the course customer the exams belong to.
constexpr int ZO = 12, DIVIZE = 3, EVCISLO = 45;

// A throw-away password for the archives and the connection's login (the
// embedded engine checks none, the backup job wants one).
const QString &Password()
{
    static const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return password;
}

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

// ---- the database ---------------------------------------------------------

const char *const Surnames[] = {"Novák", "Svoboda", "Dvořák", "Černý", "Procházka", "Kučera", "Veselý",
                                "Horák", "Němec", "Pokorný", "Marek", "Pospíšil", "Hájek", "Jelínek"};
const char *const Names[] = {"Jiří", "Jan", "Petr", "Josef", "Pavel", "Martin", "Tomáš", "Jaroslav", "Miroslav",
                             "Zdeněk", "Václav", "Michal", "František", "Lukáš"};
const char *const Employers[] = {"Vítkovice Steel, a.s.", "Škoda JS a.s.", "Třinecké železárny, a.s.",
                                 "ČKD Kutná Hora, a.s.", "Metrostav a.s.", "Hutní montáže, a.s."};
const char *const Designations[] = {"EN ISO 9606-1 135 P FW 1.1 S t10 PB ml", "EN ISO 9606-1 111 P BW 1.2 B t12 PF ss nb",
                                    "EN ISO 9606-1 141 T BW 8 S t3 D60 PH ss nb", "EN ISO 9606-2 131 P FW 22 S t6 PB ml",
                                    "EN ISO 9606-1 136 P BW 1.3 B t15 PE ss mb"};

template <size_t N>
const char *Pick(const char *const (&AList)[N], int AIndex)
{
    return AList[static_cast<size_t>(AIndex) % N];
}

// A photo of a few KB: a JPEG-like header, then blocks of noise (as in the
// entropy-coded parts of a picture) between smooth runs that compress well.
QByteArray Photo(int AIndex)
{
    QRandomGenerator rng(static_cast<quint32>(AIndex) * 2654435761u);
    QByteArray photo = QByteArray::fromHex("FFD8FFE000104A46494600010101004800480000");
    const int size = 3000 + static_cast<int>(rng.bounded(3000));
    photo.reserve(size);
    while (photo.size() < size) {
        const int block = 32 + static_cast<int>(rng.bounded(96));
        if (rng.bounded(2) == 0) {
            for (int i = 0; i < block; i += 4) {
                const quint32 word = rng.generate();
                photo.append(reinterpret_cast<const char *>(&word), 4);
            }
        } else {
            const int base = static_cast<int>(rng.bounded(256));
            for (int i = 0; i < block; ++i)
                photo.append(static_cast<char>((base + i / 3) & 0xFF));
        }
    }
    photo.truncate(size);
    photo.append("\xFF\xD9", 2);
    return photo;
}

QString Note(int AIndex)
{
    QString note = QStringLiteral("Svářeč č. %1, pracoviště %2. ").arg(AIndex).arg(Pick(Employers, AIndex / 7));
    const int lines = 2 + AIndex % 5;
    for (int i = 0; i < lines; ++i)
        note += QStringLiteral("Zkouška %1 dne %2 proběhla bez závad; prodloužení platnosti potvrdil %3 %4. ")
                    .arg(Pick(Designations, AIndex + i))
                    .arg(QDate(2015, 1, 1).addDays((AIndex * 37 + i * 113) % 3500).toString(QStringLiteral("d. M. yyyy")))
                    .arg(Pick(Names, AIndex + i + 3))
                    .arg(Pick(Surnames, AIndex * 3 + i));
    return note;
}

// Inserts welders with their exams, in transactions of RowsPerTransaction
// welders, until the database file reaches TargetBytes.
void Fill(db::Attachment &AConnection, const QString &APath)
{
    db::Statement::ExecuteSql(AConnection, nullptr,
                              QStringLiteral("insert into SKOLY (ZO, DIVIZE, EVCISLO, ADRESA, MISTOZKOUSKY) "
                                             "values (:ZO, :DIVIZE, :EVCISLO, 'Vítkovická 3083/1, Ostrava', 'Ostrava')"),
                              {{"ZO", ZO}, {"DIVIZE", DIVIZE}, {"EVCISLO", EVCISLO}});
    db::Transaction transaction(AConnection);
    transaction.Start();
    db::Statement welder(AConnection, &transaction,
                         QStringLiteral("insert into OSOBNI (IDSVARECE, DATUMNAR, DATUMNAR1, PRIJMENI, JMENO, STAT, "
                                        "MNAR, OSOBNICISLO, ZAMESTNAVATEL, ADRESA, EMAIL, TELEFON1, POZNAMKA, FOTO, "
                                        "DATUMFOTO) values (:ID, :NAR, :NAR1, :PRIJMENI, :JMENO, 'CZ', :MNAR, :OC, "
                                        ":ZAM, :ADRESA, :EMAIL, :TEL, :POZNAMKA, :FOTO, :DATUMFOTO)"));
    db::Statement protocol(AConnection, &transaction,
                           QStringLiteral("insert into APROTOKOLYZAKLADNI (ZO, DIVIZE, EVCISLO, PROTOKOL, ZKOUSKA, NAZEV, "
                                          "HODINTEORIE, HODINPRAXE, ZACATEK, KONEC, DATUMZKOUSKY, PREDSEDA, KOMISE1, "
                                          "MISTOZKOUSKY) values (:ZO, :DIVIZE, :EVCISLO, :PROTOKOL, 'ZK 135 1.1', "
                                          "'Základní kurz svařování metodou 135', 40, 120, :ZACATEK, :KONEC, :KONEC, "
                                          ":PREDSEDA, :KOMISE, 'Ostrava')"));
    db::Statement basicExam(AConnection, &transaction,
                            QStringLiteral("insert into AZAKLADNI (ID, ZO, DIVIZE, EVCISLO, PROTOKOL, IDSVARECE, "
                                           "CISLOZKOUSKY, ZAMESTNAVATEL, TEORIE, PRAXE) values (:ID, :ZO, :DIVIZE, "
                                           ":EVCISLO, :PROTOKOL, :IDSVARECE, :CISLO, :ZAM, 1, 1)"));
    db::Statement course(AConnection, &transaction,
                         QStringLiteral("insert into AKURZYUREDNI (TYPODBER, ZO, DIVIZE, EVCISLO, PROTOKOL, ZACATEK, "
                                        "DATUMZKOUSKY, PREDSEDA, KOMISE1, ADRESA) values ('S', :ZO, :DIVIZE, :EVCISLO, "
                                        ":PROTOKOL, :ZACATEK, :KONEC, :PREDSEDA, :KOMISE, 'Vítkovická 3083/1, Ostrava')"));
    db::Statement enExam(AConnection, &transaction,
                         QStringLiteral("insert into APROTOKOLYEN287 (ID, TYPODBER, ZO, DIVIZE, EVCISLO, CISLOKURZU, "
                                        "PROTOKOL, IDSVARECE, ZKOUSKA, CISLOEN, WPS, DATUMZKOUSKY, ZAMESTNAVATEL, "
                                        "VYSVEDCENI, POZNAMKA, METODA1, TLOUSTKA, POLOHA) values (:ID, 'S', :ZO, "
                                        ":DIVIZE, :EVCISLO, :KURZ, :PROTOKOL, :IDSVARECE, :ZKOUSKA, 9606, :WPS, "
                                        ":DATUM, :ZAM, :VYSVEDCENI, :POZNAMKA, 135, :TLOUSTKA, 'PB')"));
    const QVariantMap key{{"ZO", ZO}, {"DIVIZE", DIVIZE}, {"EVCISLO", EVCISLO}};
    for (int i = 1;; ++i) {
        const qint64 id = -11LL * i;
        const int courseNo = (i - 1) / WeldersPerCourse + 1;
        const QDate examDate = QDate(2010, 1, 4).addDays(courseNo * 3 % 5000);
        if ((i - 1) % WeldersPerCourse == 0) {
            const QVariantMap dates{{"PROTOKOL", courseNo}, {"ZACATEK", examDate.addDays(-60)}, {"KONEC", examDate},
                                    {"PREDSEDA", QStringLiteral("Ing. %1 %2").arg(Pick(Names, courseNo), Pick(Surnames, courseNo))},
                                    {"KOMISE", QStringLiteral("%1 %2").arg(Pick(Names, courseNo + 5), Pick(Surnames, courseNo + 2))}};
            for (db::Statement *s : {&protocol, &course}) {
                s->SetParams(key);
                s->SetParams(dates);
                s->Execute();
            }
        }
        const QString surname = QString::fromUtf8(Pick(Surnames, i * 7 + i / 14));
        const QString employer = QString::fromUtf8(Pick(Employers, i / 7));
        welder.SetParams({{"ID", id},
                          {"NAR", QDate(1950, 1, 1).addDays(i % 18000)},
                          {"NAR1", QStringLiteral("%1").arg(i % 100000, 5, 10, QLatin1Char('0'))},
                          {"PRIJMENI", surname},
                          {"JMENO", QString::fromUtf8(Pick(Names, i))},
                          {"MNAR", QStringLiteral("Ostrava")},
                          {"OC", QString::number(100000 + i)},
                          {"ZAM", employer},
                          {"ADRESA", QStringLiteral("Hlavní %1, 700 30 Ostrava").arg(i % 400 + 1)},
                          {"EMAIL", QStringLiteral("svarec%1@example.cz").arg(i)},
                          {"TEL", QStringLiteral("+420 596 %1").arg(i % 1000000, 6, 10, QLatin1Char('0'))},
                          {"POZNAMKA", Note(i)},
                          {"FOTO", Photo(i)},
                          {"DATUMFOTO", examDate}});
        welder.Execute();
        basicExam.SetParams(key);
        basicExam.SetParams({{"ID", i}, {"PROTOKOL", courseNo}, {"IDSVARECE", id}, {"CISLO", i}, {"ZAM", employer}});
        basicExam.Execute();
        for (int exam = 0; exam < 2; ++exam) {
            enExam.SetParams(key);
            enExam.SetParams({{"ID", 2 * i + exam},
                              {"KURZ", courseNo},
                              {"PROTOKOL", 2 * i + exam},
                              {"IDSVARECE", id},
                              {"ZKOUSKA", QString::fromUtf8(Pick(Designations, i + exam))},
                              {"WPS", QStringLiteral("WPS-%1/%2").arg(courseNo).arg(exam + 1)},
                              {"DATUM", examDate.addDays(exam)},
                              {"ZAM", employer},
                              {"VYSVEDCENI", QStringLiteral("CZ-%1").arg(2 * i + exam)},
                              {"POZNAMKA", QStringLiteral("Vizuální kontrola a zkouška lomem vyhověly; svar č. %1.").arg(exam + 1)},
                              {"TLOUSTKA", 3 + (i + exam) % 20}});
            enExam.Execute();
        }
        if (i % RowsPerTransaction == 0) {
            transaction.Commit();
            if (QFileInfo(APath).size() >= TargetBytes)
                return;
            transaction.Start();
        }
    }
}

// The filled database, built when missing: made in a private folder and
// renamed into place once complete.
QString DatabasePath()
{
    static const QString path = [] {
        const QString folder = QDir(QDir::tempPath()).filePath(
            QStringLiteral("wendlor-bench-backup-%1-%2").arg(geteuid()).arg(QLatin1String(DatabaseVersion)));
        const QString file = QDir(folder).filePath(QStringLiteral("svareci.fdb"));
        if (QFileInfo::exists(file))
            return file;
        QDir().mkpath(folder);
        QTemporaryDir staging(folder + QStringLiteral("/.build-XXXXXX"));
        db::ConnectParams params;
        params.Database = staging.filePath(QStringLiteral("svareci.fdb"));
        std::fprintf(stderr, "Building the database %s ...\n", qPrintable(file));
        const auto start = std::chrono::steady_clock::now();
        {
            db::Attachment connection;
            db::CreateDatabaseFromScripts(connection, params, QStringLiteral(WENDLOR_RESOURCES_DIR "/db"));
            Fill(connection, params.Database);
            connection.Detach();
        }
        if (!QFile::rename(params.Database, file))
            throw std::runtime_error("the database cannot be put in place");
        std::fprintf(stderr, "... %.0f MB in %.0f s\n", static_cast<double>(QFileInfo(file).size()) / 1e6, Seconds(start));
        return file;
    }();
    return path;
}

// ---- the outside programs ---------------------------------------------------

// Runs a program to its end (no shell); a failure ends the benchmark.
void Run(const QString &AProgram, const QStringList &AArgs, const QByteArray &AStdin = {},
         const QString &AStdoutFile = {})
{
    const QString program = QStandardPaths::findExecutable(AProgram);
    if (program.isEmpty())
        throw std::runtime_error(qPrintable(AProgram + QStringLiteral(" is not installed")));
    QProcess process;
    if (!AStdoutFile.isEmpty())
        process.setStandardOutputFile(AStdoutFile);
    process.start(program, AArgs);
    if (!process.waitForStarted())
        throw std::runtime_error(qPrintable(AProgram + QStringLiteral(" cannot start")));
    process.write(AStdin);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(qPrintable(AProgram + QStringLiteral(" failed: ") +
                                            QString::fromLocal8Bit(process.readAllStandardError()).right(500)));
}

void Gbak(const QString &AFbk)
{
    QFile::remove(AFbk);
    Run(QStringLiteral("gbak"), {QStringLiteral("-b"), DatabasePath(), AFbk});
}

// The outside counterpart of each archive format, run on the .fbk at the
// level our compressor uses.
void CompressOutside(const QString &AExt, const QString &AFbk, const QString &AArchive)
{
    QFile::remove(AArchive);
    const QFileInfo fbk(AFbk);
    if (AExt == QLatin1String(".zip")) {
        Run(QStringLiteral("bsdtar"),
            {QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("--options"),
             QStringLiteral("zip:compression-level=%1,zip:encryption=aes256").arg(TMDBJclSevenZipCompressor::CompressionLevel()),
             QStringLiteral("--passphrase"), Password(), QStringLiteral("-cf"), AArchive, QStringLiteral("-C"),
             fbk.absolutePath(), fbk.fileName()});
    } else if (AExt == QLatin1String(".7z")) {
        // The password on standard input, as our compressor gives it.
        Run(QStringLiteral("7zz"),
            {QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-m0=lzma2"),
             QStringLiteral("-mx=%1").arg(TMDBJclSevenZipCompressor::CompressionLevel()), QStringLiteral("-mmt=on"),
             QStringLiteral("-mhe=on"), QStringLiteral("-p"), QStringLiteral("-y"), QStringLiteral("-bd"),
             QStringLiteral("--"), AArchive, AFbk},
            (Password() + QLatin1Char('\n')).toUtf8());
    } else {
        Run(QStringLiteral("bzip2"),
            {QStringLiteral("-%1").arg(TFBDBFlexCompressor(false).CompressionLevel()), QStringLiteral("-k"),
             QStringLiteral("-c"), AFbk},
            {}, AArchive);
    }
}

// ---- the cases ----------------------------------------------------------------

// The work folder of one run, beside nothing else.
QTemporaryDir &WorkDir()
{
    static QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("wendlor-bench-backup-run-XXXXXX")));
    return dir;
}

QString WorkFile(const QString &AName)
{
    return WorkDir().filePath(AName);
}

double SizeMB(const QString &AFile)
{
    return static_cast<double>(QFileInfo(AFile).size()) / (1024.0 * 1024.0);
}

// gbak alone (.fbk) or gbak plus the compressor program, one run.
double ReferenceOnce(const QString &AExt, QString *AOutput)
{
    const QString fbk = WorkFile(QStringLiteral("gbak.fbk"));
    const auto start = std::chrono::steady_clock::now();
    Gbak(fbk);
    *AOutput = fbk;
    if (AExt != QLatin1String(".fbk")) {
        *AOutput = WorkFile(QStringLiteral("gbak_plus") + AExt);
        CompressOutside(AExt, fbk, *AOutput);
    }
    return Seconds(start);
}

// The reference time of a format: the mean of its own benchmark when that
// ran first, else one run measured here.
QMap<QString, double> &References()
{
    static QMap<QString, double> references;
    return references;
}

double Reference(const QString &AExt)
{
    if (!References().contains(AExt)) {
        QString output;
        References().insert(AExt, ReferenceOnce(AExt, &output));
    }
    return References().value(AExt);
}

void BM_Reference(benchmark::State &AState, const QString &AExt)
{
    DatabasePath();
    double total = 0;
    QString output;
    for (auto _ : AState)
        total += ReferenceOnce(AExt, &output);
    References().insert(AExt, total / static_cast<double>(AState.iterations()));
    AState.counters["size_MB"] = SizeMB(output);
}

void BM_Ours(benchmark::State &AState, const QString &AExt)
{
    const double reference = Reference(AExt);
    db::Attachment connection;
    db::ConnectParams params;
    params.Database = DatabasePath();
    params.Password = Password();
    connection.SetParams(params);
    std::unique_ptr<TMDBCompressor> compressor;
    if (AExt != QLatin1String(".fbk")) {
        compressor.reset(TMDBCompressor::CreateCompressorForExt(AExt, false));
        compressor->SetPassword(Password());
    }
    const QString target = WorkFile(QStringLiteral("ours") + AExt);
    double total = 0;
    for (auto _ : AState) {
        AState.PauseTiming();
        QFile::remove(target);
        AState.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        IBDACServiceBackup(connection, target, {}, false, nullptr, compressor.get());
        total += Seconds(start);
    }
    AState.counters["x_gbak_plus"] = total / static_cast<double>(AState.iterations()) / reference;
    AState.counters["size_MB"] = SizeMB(target);
}

void RegisterCases()
{
    const struct {
        const char *Ext;
        const char *Reference;
    } cases[] = {{".fbk", "gbak"}, {".zip", "gbak_plus_bsdtar"}, {".7z", "gbak_plus_7zz"}, {".fxc", "gbak_plus_bzip2"}};
    for (const auto &c : cases) {
        const QString ext = QString::fromLatin1(c.Ext);
        const std::string prefix = std::string("BM_Backup/") + (c.Ext + 1) + "/";
        benchmark::RegisterBenchmark((prefix + c.Reference).c_str(), BM_Reference, ext)
            ->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "ours").c_str(), BM_Ours, ext)
            ->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The backup's worker is waited for with the application's event
    // processing, and gbak inherits the engine's lock folder.
    QCoreApplication app(argc, argv);
    db::UseUserEngineLockFolder();
    RegisterCases();
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "Levels: zip %d, 7z %d, fxc (bzip2) %d\n", TMDBJclSevenZipCompressor::CompressionLevel(),
                 TMDBJclSevenZipCompressor::CompressionLevel(), TFBDBFlexCompressor(false).CompressionLevel());
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
