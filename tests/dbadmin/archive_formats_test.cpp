// Round trips, wrong passwords, damaged archives, refused entry names and
// cancelled compression for every archive format.

#include "dbadmin/UMDBCompressor.h"
#include "dbadmin/UMDBFlexCompress.h"
#include "dbadmin/UMDBJcl7zCompress.h"
#include "tests/support/ErrorOf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives TCompressorPtr sole ownership of the raw pointer that the factory returns. A temporary
// such as Make(...)->CompressFiles(...) is therefore deleted at the end of its statement, even
// when the call throws.
struct TDeleter {
    void operator()(TMDBCompressor *c) const { delete c; }
};
using TCompressorPtr = std::unique_ptr<TMDBCompressor, TDeleter>;

// Each call builds a new compressor, so a test that packs with one and unpacks with another shares
// nothing between them but the archive and the password text. The result is dereferenced at once,
// so AExt must be a registered extension with its dot.
TCompressorPtr Make(const QString &AExt, const QString &APassword)
{
    TCompressorPtr c(TMDBCompressor::CreateCompressorForExt(AExt, false));
    c->SetPassword(APassword);
    return c;
}

// Creates the missing parent folders first, which lets a caller name a file in a new subfolder,
// and replaces the content of an existing file. ASSERT_TRUE needs a void function, and a failure
// leaves this helper but not the test that called it.
void WriteFile(const QString &APath, const QByteArray &AData)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// The marker text keeps a missing file apart from an empty one. Without it, an empty file that was
// not extracted would compare equal to its empty source.
QByteArray ReadFile(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using testsupport::ErrorOf;

// The parameter is the archive extension with its dot. SetUp builds the same source tree for each
// format in a temporary folder of its own, and the archive goes beside that tree, not into it.
class ArchiveFormat : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the .7z cases need no check
        // of their own.
        if (Ext() == QLatin1String(".7z") && TMDBJcl7zCompressor::SevenZipProgram().isEmpty())
            GTEST_SKIP() << "7zz (package 7zip) is not installed";
        ASSERT_TRUE(FDir.isValid());
        FSrc = FDir.filePath(QStringLiteral("src"));
        QByteArray big;
        // The numbers run from 0 to 158372081, each followed by a blank, which makes about 186 KB
        // of varied text. That is large enough to dominate the archive beside the other two small
        // files.
        for (int i = 0; i < 20000; ++i)
            big += QByteArray::number(i * 7919) + ' ';
        // Three cases in one tree: a name and content outside ASCII, a file of zero bytes, and a
        // large file in a subfolder.
        WriteFile(FSrc + QStringLiteral("/Žluťoučký kůň.txt"), "příliš žluťoučký kůň úpěl ďábelské ódy");
        WriteFile(FSrc + QStringLiteral("/prázdný.dat"), QByteArray());
        WriteFile(FSrc + QStringLiteral("/podsložka/záloha.fbk"), big);
        FFiles = {FSrc + QStringLiteral("/Žluťoučký kůň.txt"), FSrc + QStringLiteral("/prázdný.dat"),
                  FSrc + QStringLiteral("/podsložka/záloha.fbk")};
        FArchive = FDir.filePath(QStringLiteral("záloha") + Ext());
    }
    QString Ext() const { return QString::fromLatin1(GetParam()); }

    QTemporaryDir FDir;
    QString FSrc, FArchive;
    QStringList FFiles;
};

TEST_P(ArchiveFormat, RoundTripKeepsNamesContentAndEmptyFiles)
{
    // FSrc is the base folder: entry names are stored relative to it, so the large file becomes
    // podsložka/záloha.fbk and not a full path.
    Make(Ext(), QStringLiteral("heslo"))->CompressFiles(FFiles, FArchive, FSrc);
    const QString out = FDir.filePath(QStringLiteral("out"));
    QStringList list;
    // The returned count and the filled list must agree, and the empty file counts as an extracted
    // one too.
    EXPECT_EQ(Make(Ext(), QStringLiteral("heslo"))->ExtractFiles(FArchive, out, &list), 3);
    EXPECT_EQ(list.size(), 3);
    for (const QString &f : FFiles) {
        const QString rel = QDir(FSrc).relativeFilePath(f);
        EXPECT_EQ(ReadFile(out + QLatin1Char('/') + rel), ReadFile(f)) << rel.toStdString();
    }
    QStringList names;
    Make(Ext(), QStringLiteral("heslo"))->GetArchiveFilenames(FArchive, &names);
    // Sorting makes the check independent of the order in which a format stores its entries.
    // QString compares by code units, so Ž (U+017D) comes after the plain p.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("podsložka/záloha.fbk"), QStringLiteral("prázdný.dat"),
                                  QStringLiteral("Žluťoučký kůň.txt")}));
}

TEST_P(ArchiveFormat, StreamRoundTripRewindsBothStreams)
{
    QByteArray data = ReadFile(FFiles.at(2));
    QBuffer src(&data), packed, unpacked;
    src.open(QIODevice::ReadOnly);
    packed.open(QIODevice::ReadWrite);
    Make(Ext(), QStringLiteral("heslo"))->CompressStream(&src, &packed, QStringLiteral("databáze.fbk"));
    // Both streams are left at position 0, so packed can go straight into ExtractStream without a
    // seek by the caller.
    EXPECT_EQ(src.pos(), 0);
    EXPECT_EQ(packed.pos(), 0);
    unpacked.open(QIODevice::ReadWrite);
    Make(Ext(), QStringLiteral("heslo"))->ExtractStream(&packed, &unpacked, QStringLiteral("databáze.fbk"));
    EXPECT_EQ(unpacked.data(), data);
}

TEST_P(ArchiveFormat, WrongPasswordIsRefusedAndWritesNothing)
{
    Make(Ext(), QStringLiteral("heslo"))->CompressFiles(FFiles, FArchive, FSrc);
    const QString out = FDir.filePath(QStringLiteral("out"));
    EXPECT_EQ(ErrorOf([&] { Make(Ext(), QStringLiteral("jiné"))->ExtractFiles(FArchive, out); }),
              QStringLiteral("Neplatné heslo archivu"));
    // A folder that does not exist also lists as empty, so the check holds whether or not the
    // extraction got as far as creating it.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST_P(ArchiveFormat, DamagedArchiveGivesAClearErrorAndNoFiles)
{
    Make(Ext(), QStringLiteral("heslo"))->CompressFiles(FFiles, FArchive, FSrc);
    QByteArray bytes = ReadFile(FArchive);
    // Changes 64 bytes from one third of the archive on; with 3000 bytes these are 1000 to 1063.
    // XOR with a nonzero value alters each byte it touches, and the second bound stops at the end
    // of a short archive.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes.at(i) ^ 0x5a);
    WriteFile(FArchive, bytes);
    const QString out = FDir.filePath(QStringLiteral("out"));
    const QString err = ErrorOf([&] { Make(Ext(), QStringLiteral("heslo"))->ExtractFiles(FArchive, out); });
    // The formats may word the damage differently, so the test asks for some error text and not
    // for a fixed one.
    EXPECT_FALSE(err.isEmpty());
    QStringList left;
    for (const QFileInfo &fi : QDir(out).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        left << fi.fileName();
    EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
}

TEST_P(ArchiveFormat, CancelledCompressionKeepsThePreviousArchive)
{
    WriteFile(FArchive, "předchozí archiv");
    auto c = Make(Ext(), QStringLiteral("heslo"));
    // Answering false to a progress report means stop, so the compression is cancelled at its
    // first report.
    c->SetOnProgress([](IMDBProgress *, TMDBProgressKind, const QVariant &, const QString &) { return false; });
    EXPECT_EQ(ErrorOf([&] { c->CompressFiles(FFiles, FArchive, FSrc); }), QStringLiteral("Stornováno uživatelem"));
    EXPECT_EQ(ReadFile(FArchive), QByteArray("předchozí archiv"));
    // The listing includes hidden entries, so a partly written temporary archive left beside the
    // target would show up as an extra name.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("src"), QStringLiteral("záloha") + Ext()}));
}

// The name generator skips the dot, giving fxc, zip and 7z, because GoogleTest accepts letters,
// digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveFormat, ::testing::Values(".fxc", ".zip", ".7z"),
                         [](const auto &info) { return std::string(info.param + 1); });

// A zip with a crafted entry name, written directly with libarchive.
QByteArray ZipWithName(const char *AName)
{
    // One tiny entry fits well into this fixed buffer; libarchive reports the bytes really written
    // through used.
    QByteArray out(4096, '\0');
    size_t used = 0;
    struct archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_memory(a, out.data(), static_cast<size_t>(out.size()), &used);
    struct archive_entry *e = archive_entry_new();
    archive_entry_set_pathname(e, AName);
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_size(e, 3);
    archive_write_header(a, e);
    archive_write_data(a, "zlé", 3);
    archive_entry_free(e);
    // Closing writes the zip's central directory and so still raises used. The buffer can be cut
    // to size after this, not before.
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(static_cast<qsizetype>(used));
    return out;
}

// The parameter is an entry name that would leave the target folder: through a leading parent
// step, as an absolute path, or through parent steps hidden behind a harmless first folder.
class UnsafeNames : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UnsafeNames, ZipEntryIsRefusedAndNothingWrittenOutside)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    WriteFile(archive, ZipWithName(GetParam()));
    // The target lies two levels deep, so an escape would still land inside the temporary folder.
    // Both ../x.txt and a/../../x.txt resolve from here to cil/x.txt, the path checked below.
    const QString out = dir.filePath(QStringLiteral("cil/vnitrni"));
    const QString err = ErrorOf([&] { Make(QStringLiteral(".zip"), QString())->ExtractFiles(archive, out); });
    EXPECT_TRUE(err.contains(QStringLiteral("nepřípustné jméno"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cil/x.txt"))));
    // Covers the absolute name, which would ignore the target folder altogether.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/wendlor-archive-escape.txt")));
}

TEST_P(UnsafeNames, FxcEntryIsRefused)
{
    // An .fxc archive written with a harmless name of the same length, then
    // patched to the unsafe one (unencrypted, so only the name changes).
    const QByteArray bad(GetParam());
    QByteArray data("zlé"), safe(bad.size(), 'a');
    QBuffer src(&data), packed;
    src.open(QIODevice::ReadOnly);
    packed.open(QIODevice::ReadWrite);
    Make(QStringLiteral(".fxc"), QString())->CompressStream(&src, &packed, QString::fromLatin1(safe));
    QByteArray bytes = packed.data();
    bytes.replace(safe, bad);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.fxc"));
    WriteFile(archive, bytes);
    const QString err = ErrorOf([&] {
        Make(QStringLiteral(".fxc"), QString())->ExtractFiles(archive, dir.filePath(QStringLiteral("cil/vnitrni")));
    });
    EXPECT_TRUE(err.contains(QStringLiteral("nepřípustné jméno"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cil/x.txt"))));
}

// A .7z whose entry was stored with a path leaving the folder (7-Zip keeps
// such paths with -spf).
TEST(ArchiveSevenZip, EntryLeavingTheFolderIsRefusedAndNothingWrittenOutside)
{
    if (TMDBJcl7zCompressor::SevenZipProgram().isEmpty())
        GTEST_SKIP() << "7zz (package 7zip) is not installed";
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("zle.txt")), "zlé");
    QDir().mkpath(dir.filePath(QStringLiteral("pracovni")));
    // The relative name is resolved by the tool against pracovni, its working folder, so both
    // names point to the same source file.
    for (const QString &name : {QStringLiteral("../zle.txt"), dir.filePath(QStringLiteral("zle.txt"))}) {
        SCOPED_TRACE(name.toStdString());
        const QString archive = dir.filePath(QStringLiteral("zly.7z"));
        // The tool's a command adds to an existing archive, so the one from the previous round has
        // to go first.
        QFile::remove(archive);
        QProcess p;
        p.setWorkingDirectory(dir.filePath(QStringLiteral("pracovni")));
        p.start(TMDBJcl7zCompressor::SevenZipProgram(), {QStringLiteral("a"), QStringLiteral("-spf"), archive, name});
        ASSERT_TRUE(p.waitForFinished());
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        // With the source removed, a zle.txt found here after the extraction can only have been
        // written by the extraction.
        QFile::remove(dir.filePath(QStringLiteral("zle.txt")));
        const QString out = dir.filePath(QStringLiteral("cil/vnitrni"));
        const QString err = ErrorOf([&] { Make(QStringLiteral(".7z"), QString())->ExtractFiles(archive, out); });
        EXPECT_TRUE(err.contains(QStringLiteral("nepřípustné jméno"))) << err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cil/zle.txt"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("zle.txt")))) << "written outside the target";
        // The next round packs this file again, so it has to be put back.
        WriteFile(dir.filePath(QStringLiteral("zle.txt")), "zlé");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeNames,
                         ::testing::Values("../x.txt", "/tmp/wendlor-archive-escape.txt", "a/../../x.txt"));

TEST(ArchiveFxc, ForeignFileIsRefusedInCzech)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("cizi.fxc"));
    // The length 28 is 4 leading bytes plus 24 characters of text. The blank after \x01 ends the
    // hex escape, which would otherwise take in any hex digits that follow.
    WriteFile(archive, QByteArray("FXC\x01 something else entirely", 28));
    const QString err = ErrorOf([&] { Make(QStringLiteral(".fxc"), QStringLiteral("x"))->ExtractFiles(archive, dir.path()); });
    EXPECT_TRUE(err.contains(QStringLiteral("není archiv .fxc"))) << err.toStdString();
}

TEST(ArchiveSevenZip, OpensWithThePasswordInSevenZipAndNotWithout)
{
    if (TMDBJcl7zCompressor::SevenZipProgram().isEmpty())
        GTEST_SKIP() << "7zz (package 7zip) is not installed";
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("a.txt")), "obsah");
    const QString archive = dir.filePath(QStringLiteral("a.7z"));
    Make(QStringLiteral(".7z"), QStringLiteral("tajné heslo"))->CompressFiles({dir.filePath(QStringLiteral("a.txt"))}, archive);
    QProcess p;
    // QProcess passes each list item as one argument without a shell, so the blank in the password
    // needs no quotes. The t command tests the archive without unpacking it.
    p.start(TMDBJcl7zCompressor::SevenZipProgram(), {QStringLiteral("t"), QStringLiteral("-ptajné heslo"), archive});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    p.start(TMDBJcl7zCompressor::SevenZipProgram(), {QStringLiteral("t"), QStringLiteral("-pjine"), archive});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_NE(p.exitCode(), 0);
}

TEST(ArchiveRegistry, LooksUpByExtensionIgnoringCase)
{
    // Case is ignored but the dot is required: .ZIP is found and zip is not. The second argument
    // chooses between a null result and an exception for an unknown extension.
    EXPECT_EQ(TMDBCompressor::GetCompressorClassForArchiveExt(QStringLiteral(".ZIP"), false), &TMDBJclZipCompressor::Class);
    EXPECT_EQ(TMDBCompressor::GetCompressorClassForArchiveExt(QStringLiteral("zip"), false), nullptr);
    EXPECT_EQ(ErrorOf([] { TMDBCompressor::GetCompressorClassForArchiveExt(QStringLiteral(".fbk"), true); }),
              QStringLiteral("Pro archiv \".fbk\" není registrován žádný kompresor"));
    // Other tests create .fxc compressors without registering the class, so this is a repeated
    // registration, and the lookup must still give the same class.
    TMDBCompressor::RegisterCompressor(&TFBDBFlexCompressor::Class);
    EXPECT_EQ(TMDBCompressor::GetCompressorClassForArchiveExt(QStringLiteral(".fxc"), false), &TFBDBFlexCompressor::Class);
}

TEST(ArchiveMasks, WildcardMatching)
{
    // Case set to true makes the comparison case sensitive. The table fixes the special masks: *.
    // takes names without an extension, an empty mask takes any name, *.* also takes a name
    // without a dot, and ? stands for exactly one character, so ab.txt fails ?.txt.
    struct {
        const char *Name, *Mask;
        bool Case, Match;
    } cases[] = {
        {"README", "*.", false, true},   {"zaloha.fbk", "*.FBK", false, true}, {"zaloha.fbk", "*.FBK", true, false},
        {"a.txt", "", false, true},      {"a", "*.*", false, true},            {"ab.txt", "?.txt", false, false},
        {"b.txt", "?.txt", false, true}, {"a.txt", "*.fbk", false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMDBCompressor::IsFileNameMatch(QString::fromLatin1(c.Name), QString::fromLatin1(c.Mask), c.Case),
                  c.Match)
            << c.Name << " " << c.Mask;
}

} // namespace
