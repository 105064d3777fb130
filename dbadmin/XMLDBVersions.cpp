/*
 * Keeps a database update script in memory and reads and writes it as XML. TXMLDBScript holds the
 * header data and owns one TXMLDBVersions collection, whose TXMLDBVersion items are sorted by
 * version number. Loading reads the root's attributes first and the items after them, because an
 * item's signature is checked against the script's data; saving writes the newest format and signs
 * the items anew. The collection's state tells items being loaded or destroyed not to mark the
 * script modified. Items reach their script through the collection, so it must outlive them.
 */
#include "dbadmin/XMLDBVersions.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString RootName = QStringLiteral("DATABASE_UPDATE");
const QString ItemName = QStringLiteral("VERSION_ITEM");
const QString AttrVersion = QStringLiteral("VERSION");
const QString AttrProjectName = QStringLiteral("PROJECT_NAME");
const QString AttrDescription = QStringLiteral("DESCRIPTION");
const QString AttrCreated = QStringLiteral("CREATED_TIME");
const QString AttrModified = QStringLiteral("MODIFIED_TIME");
const QString AttrCondition = QStringLiteral("SQL_CONDITION");
const QString AttrMinServer = QStringLiteral("MIN_SERVER_VERSION");
const QString AttrMinDB = QStringLiteral("MIN_DV_VERSION");
const QString AttrEnabled = QStringLiteral("ENABLED");
const QString AttrLanguage = QStringLiteral("SCRIPT_LANGUAGE");
const QString NodeCondition = QStringLiteral("SQL_CONDITION");
const QString NodeDescription = QStringLiteral("DESCRIPTION");
const QString NodeSignature = QStringLiteral("SIGNATURE");
const QString NodeScript = QStringLiteral("SQL_SCRIPT");

// The formats differ in the item nodes: from 2 the condition is an element and a signature is
// present, from 3 the minimum server and database versions are added.
const TMDBVersion Format1 = TMDBVersion::Create(1, 0, 0, 0);
const TMDBVersion Format2 = TMDBVersion::Create(2, 0, 0, 0);
const TMDBVersion Format3 = TMDBVersion::Create(3, 0, 0, 0);

const QString CRLF = QStringLiteral("\r\n");

// A required attribute: missing raises the same error as a malformed date.
QDateTime ReadTime(const QXmlStreamAttributes &AAttrs, const QString &AName)
{
    if (!AAttrs.hasAttribute(AName))
        throw EXMLDBVersionsError(QStringLiteral("Chybí atribut %1").arg(AName));
    return XMLDBStrToDateTime(AAttrs.value(AName).toString());
}

QString AttrText(const QXmlStreamAttributes &AAttrs, const QString &AName)
{
    // A missing attribute gives an empty text, the same as an empty one.
    return AAttrs.value(AName).toString();
}

[[noreturn]] void RaiseXmlError(const QXmlStreamReader &AReader)
{
    throw EXMLDBVersionsError(QStringLiteral("Chyba XML na řádku %1, sloupci %2: %3")
                                  .arg(AReader.lineNumber())
                                  .arg(AReader.columnNumber())
                                  .arg(AReader.errorString()));
}

// Moves to the next start element inside the current element; false at its
// end. A parse error raises.
bool NextChild(QXmlStreamReader &AReader)
{
    const bool found = AReader.readNextStartElement();
    if (AReader.hasError())
        RaiseXmlError(AReader);
    return found;
}

bool IsValidUtf8(const QByteArray &AData)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result: storing it in a QString is what runs the decoding, and
    // hasError has nothing to report before that.
    const QString text = decoder.decode(AData);
    return !decoder.hasError();
}

} // namespace

QString XMLDBDateTimeToStr(const QDateTime &AValue)
{
    // Written in local time and in the C locale, so the user's regional settings do not matter.
    // The hour has no leading zero, as in 7:04:09, and milliseconds are lost.
    return QLocale::c().toString(AValue.toLocalTime(), QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

QDateTime XMLDBStrToDateTime(const QString &AText)
{
    // The time may be missing, which means midnight, and so may the seconds: "7:04" is read as
    // 7:04:00.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(AText);
    if (m.hasMatch()) {
        // The text has the order day, month, year, while QDate takes them the other way round.
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The pattern checks digits only; a day 31 in February or an hour 25 is caught here and
        // ends in the error below.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    throw EXMLDBVersionsError(QStringLiteral("'%1' není platné datum a čas").arg(AText));
}

bool XMLDBStrToBool(const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Numbers count as well: "0" is false, "-1" and "0.5" are true. An empty text is not a number
    // and raises.
    const double number = QLocale::c().toDouble(text, &ok);
    if (ok)
        return number != 0;
    throw EXMLDBVersionsError(QStringLiteral("'%1' není platná logická hodnota").arg(AText));
}

// ---------------------------------------------------------------------------
// TXMLDBVersion

TXMLDBVersion::TXMLDBVersion(TXMLDBVersions &ACollection) : FCollection(ACollection)
{
    const TXMLDBVersion *last = ACollection.LastVersion();
    FVersion = last ? TMDBVersion::Create(last->VersionMajor(), last->VersionMinor() + 1, last->VersionRelease(),
                                          last->VersionBuild())
                    : TMDBVersion::Create(1, 0, 0, 0);
    FCreateTime = QDateTime::currentDateTime();
    FModifiedTime = FCreateTime;
    FScriptLanguage = QLatin1String(XMLDBLanguageSQL);
    // An item made while loading is no change to the script.
    if (ACollection.XMLState() != xvsLoading && ACollection.XMLDBScript())
        ACollection.XMLDBScript()->SetModified(true);
}

TXMLDBVersion::~TXMLDBVersion()
{
    // Removing an item changes the script too. This reads the collection, which must therefore
    // still be alive.
    if (FCollection.XMLState() != xvsLoading && FCollection.XMLDBScript())
        FCollection.XMLDBScript()->SetModified(true);
}

void TXMLDBVersion::SetVersion(const TMDBVersion &AValue)
{
    if (AValue == FVersion)
        return;
    // Two items cannot share a version through this setter: a duplicate raises and leaves the item
    // as it was.
    if (FCollection.FindVersion(AValue))
        throw EXMLDBVersionsError(QStringLiteral("Version %1 allready exists").arg(AValue.ToString()));
    FVersion = AValue;
    Changed();
    // Moves the item to its new place, so indexes may change. References to items stay good,
    // because the collection sorts pointers.
    FCollection.Sort();
}

void TXMLDBVersion::SetVersionString(const QString &AValue)
{
    // A malformed text raises before the item is touched.
    const TMDBVersion version = TMDBVersion::FromValue(StrToVersion(AValue));
    if (version.ToString() != VersionString())
        SetVersion(version);
}

void TXMLDBVersion::SetVersionMajor(int AValue)
{
    SetVersion(TMDBVersion::Create(AValue, VersionMinor(), VersionRelease(), VersionBuild()));
}

void TXMLDBVersion::SetVersionMinor(int AValue)
{
    SetVersion(TMDBVersion::Create(VersionMajor(), AValue, VersionRelease(), VersionBuild()));
}

void TXMLDBVersion::SetVersionRelease(int AValue)
{
    SetVersion(TMDBVersion::Create(VersionMajor(), VersionMinor(), AValue, VersionBuild()));
}

void TXMLDBVersion::SetVersionBuild(int AValue)
{
    SetVersion(TMDBVersion::Create(VersionMajor(), VersionMinor(), VersionRelease(), AValue));
}

void TXMLDBVersion::SetCondition(const QString &AValue)
{
    // An equal value is ignored, so setting it again neither marks the item modified nor moves its
    // time. The stored signature stays as it is until CreateSignature runs.
    if (AValue != FCondition) {
        FCondition = AValue;
        Changed();
    }
}

void TXMLDBVersion::SetScriptLanguage(const QString &AValue)
{
    if (AValue != FScriptLanguage) {
        FScriptLanguage = AValue;
        Changed();
    }
}

void TXMLDBVersion::SetScript(const QStringList &AValue)
{
    if (AValue != FScript) {
        FScript = AValue;
        Changed();
    }
}

QString TXMLDBVersion::ScriptText() const
{
    QString text;
    // The last line gets its line end too: "a" and "b" give "a", CR LF, "b", CR LF. The signature
    // is computed from this text, so the line ends must not change.
    for (const QString &line : FScript)
        text += line + CRLF;
    return text;
}

namespace {
QStringList SplitLines(const QString &AText)
{
    // CR LF stands first in the pattern; otherwise it would match as two breaks and add an empty
    // line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = AText.split(breaks);
    // A final line break ends the last line rather than starting another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

void TXMLDBVersion::SetScriptText(const QString &AValue)
{
    // Compared line by line, so a text that differs only in its kind of line breaks is not a
    // change.
    SetScript(SplitLines(AValue));
}

void TXMLDBVersion::SetDescription(const QString &AValue)
{
    if (AValue != FDescription) {
        FDescription = AValue;
        Changed();
    }
}

void TXMLDBVersion::SetEnabled(bool AValue)
{
    if (AValue != FEnabled) {
        FEnabled = AValue;
        Changed();
    }
}

QString TXMLDBVersion::CheckedVersionText(const QString &AValue)
{
    // An empty text is allowed and skips the check. Otherwise the trimmed text is kept as written,
    // not brought to a uniform form.
    const QString text = AValue.trimmed();
    if (!text.isEmpty())
        StrToVersion(text); // raises EMDBVersionError when malformed
    return text;
}

void TXMLDBVersion::SetMinServerVersion(const QString &AValue)
{
    if (AValue != FMinServerVersion)
        FMinServerVersion = CheckedVersionText(AValue);
}

void TXMLDBVersion::SetMinDBVersion(const QString &AValue)
{
    if (AValue != FMinDBVersion)
        FMinDBVersion = CheckedVersionText(AValue);
}

TXMLDBScript *TXMLDBVersion::XMLDBScript() const
{
    return FCollection.XMLDBScript();
}

int TXMLDBVersion::Index() const
{
    // Gives -1 for an item not in the collection, as while it is being constructed.
    return FCollection.IndexOf(this);
}

QString TXMLDBVersion::GetDisplayName() const
{
    return QStringLiteral("Version ") + VersionString();
}

void TXMLDBVersion::Changed()
{
    // Marks the item, not the script; TXMLDBScript::Modified asks the items as well.
    FModified = true;
    FModifiedTime = QDateTime::currentDateTime();
    TXMLDBScript *script = XMLDBScript();
    // The update lock holds back the notification but not the modified mark and time set above.
    if (script && !script->IsUpdateLocked() && script->OnVersionItemChanged)
        script->OnVersionItemChanged(*script, *this);
}

bool TXMLDBVersion::CheckSignature() const
{
    // A script that has nobody to check its signatures accepts none: the
    // signature is what makes an item safe to run.
    const TXMLDBScript *script = XMLDBScript();
    if (!script || !script->OnCheckSignature)
        return false;
    // Starts as false, so a handler that sets nothing rejects the item.
    bool valid = false;
    script->OnCheckSignature(*this, FSignature, valid);
    return valid;
}

bool TXMLDBVersion::CreateSignature()
{
    const TXMLDBScript *script = XMLDBScript();
    if (!script || !script->OnCreateSignature)
        return false;
    // The handler writes straight into the stored signature. Without a handler the old signature
    // stays.
    return script->OnCreateSignature(*this, FSignature);
}

void TXMLDBVersion::Assign(const TXMLDBVersion &ASource)
{
    if (&ASource == this)
        return;
    // Comes first because it may raise on a duplicate, while nothing is copied yet. A source from
    // the same collection is such a duplicate.
    SetVersion(ASource.FVersion);
    // The fields are copied directly, not through the setters, so that the source's times are kept
    // and no notifications are sent.
    FCondition = ASource.FCondition;
    FScriptLanguage = ASource.FScriptLanguage;
    FScript = ASource.FScript;
    FSignature = ASource.FSignature;
    FCreateTime = ASource.FCreateTime;
    FModifiedTime = ASource.FModifiedTime;
    FDescription = ASource.FDescription;
    FEnabled = ASource.FEnabled;
    FMinServerVersion = ASource.FMinServerVersion;
    FMinDBVersion = ASource.FMinDBVersion;
    // SetVersion may have set the mark, so it is cleared at the end.
    FModified = false;
    // The signed text includes the project name and description of the script, so the copied
    // signature may not fit this one. It stays when the script has no handler for signing.
    CreateSignature();
}

void TXMLDBVersion::ReadFromNode(QXmlStreamReader &AReader, const TMDBVersion &AFormat)
{
    // Taken before the loop, because the reader's attributes belong to the element it stands on.
    const QXmlStreamAttributes attrs = AReader.attributes();
    // The children are collected first and used afterwards, so their order in the file does not
    // matter. If one is repeated, the last counts.
    QHash<QString, QString> children;
    while (NextChild(AReader)) {
        const QString name = AReader.name().toString();
        if (name == NodeCondition || name == NodeSignature || name == NodeScript) {
            // Several CDATA sections (a script holding "]]>") join into one text.
            const QString text = AReader.readElementText(QXmlStreamReader::SkipChildElements);
            if (AReader.hasError())
                RaiseXmlError(AReader);
            children.insert(name, text);
        } else {
            // Steps over the whole element. The description element ends here as well, since the
            // description is read from the attribute.
            AReader.skipCurrentElement();
        }
    }

    // Raises if the version is already present. It also sets the modified time to now, which is
    // why the times are read after it.
    SetVersionString(AttrText(attrs, AttrVersion));
    FCreateTime = ReadTime(attrs, AttrCreated);
    FModifiedTime = ReadTime(attrs, AttrModified);
    FCondition = AFormat >= Format2 ? children.value(NodeCondition) : AttrText(attrs, AttrCondition);
    FDescription = AttrText(attrs, AttrDescription);
    // A missing attribute means enabled; an unreadable value raises.
    FEnabled = attrs.hasAttribute(AttrEnabled) ? XMLDBStrToBool(AttrText(attrs, AttrEnabled)) : true;
    FScriptLanguage =
        attrs.hasAttribute(AttrLanguage) ? AttrText(attrs, AttrLanguage) : QString::fromLatin1(XMLDBLanguageSQL);
    if (!children.contains(NodeScript))
        throw EXMLDBVersionsError(QStringLiteral("XML node %1 missing").arg(NodeScript));
    // Whatever line breaks the file holds, splitting here and joining in ScriptText gives CR LF
    // again, as the signature needs.
    FScript = SplitLines(children.value(NodeScript));
    if (AFormat >= Format2) {
        FSignature = children.value(NodeSignature).trimmed();
        // Must follow the reading of version, condition and script, which are part of the signed
        // text. A failure raises, and the collection's Add then removes the item.
        if (!CheckSignature()) {
            const QString owner = XMLDBScript() ? XMLDBScript()->objectName() : QString();
            throw EXMLDBVersionsError((owner.isEmpty() ? QString() : owner + CRLF) +
                                      QStringLiteral("Nesouhlasí podpis verze %1").arg(VersionString()));
        }
    }
    if (AFormat >= Format3) {
        // The setters are used for their check: a malformed version stops the loading.
        SetMinServerVersion(AttrText(attrs, AttrMinServer));
        SetMinDBVersion(AttrText(attrs, AttrMinDB));
    } else {
        FMinServerVersion.clear();
        FMinDBVersion.clear();
    }
}

void TXMLDBVersion::WriteToNode(QXmlStreamWriter &AWriter, const TMDBVersion &AFormat)
{
    AWriter.writeStartElement(ItemName);
    AWriter.writeAttribute(AttrVersion, VersionString());
    AWriter.writeAttribute(AttrCreated, XMLDBDateTimeToStr(FCreateTime));
    AWriter.writeAttribute(AttrModified, XMLDBDateTimeToStr(FModifiedTime));
    // Format 1 keeps the condition in an attribute, later formats in an element written below;
    // ReadFromNode makes the same choice.
    if (AFormat < Format2)
        AWriter.writeAttribute(AttrCondition, FCondition);
    if (AFormat >= Format3) {
        AWriter.writeAttribute(AttrMinServer, FMinServerVersion);
        AWriter.writeAttribute(AttrMinDB, FMinDBVersion);
    }
    AWriter.writeAttribute(AttrDescription, FDescription);
    AWriter.writeAttribute(AttrEnabled, FEnabled ? QStringLiteral("true") : QStringLiteral("false"));
    AWriter.writeAttribute(AttrLanguage, FScriptLanguage);
    if (AFormat >= Format2)
        AWriter.writeTextElement(NodeCondition, FCondition);
    AWriter.writeTextElement(NodeDescription, FDescription);
    if (AFormat >= Format2) {
        // Signed right before writing, so that edits made since the last signature are covered.
        // Without a handler the signature already held is written.
        CreateSignature();
        AWriter.writeTextElement(NodeSignature, FSignature);
    }
    // The writer splits a "]]>" inside the script over two CDATA sections;
    // the reader joins them again.
    AWriter.writeStartElement(NodeScript);
    AWriter.writeCDATA(ScriptText());
    AWriter.writeEndElement();
    AWriter.writeEndElement();
}

// ---------------------------------------------------------------------------
// TXMLDBVersions

TXMLDBVersions::TXMLDBVersions(TXMLDBScript *AXMLDBScript) : FXMLDBScript(AXMLDBScript) {}

TXMLDBVersions::~TXMLDBVersions()
{
    // Items going with their collection do not mark the script modified.
    FXMLState = xvsLoading;
    // Cleared by hand while the state set above can still be read, since the item destructors ask
    // the collection for it.
    FItems.clear();
}

TXMLDBVersion &TXMLDBVersions::Items(int AIndex) const
{
    // Raises instead of returning null, so callers may use the reference without a check.
    if (AIndex < 0 || AIndex >= Count())
        throw EXMLDBVersionsError(QStringLiteral("Index verze %1 je mimo rozsah").arg(AIndex));
    return *FItems[size_t(AIndex)];
}

TXMLDBVersion &TXMLDBVersions::Add()
{
    // Constructed before it is appended, so the version it proposes follows the items already
    // there. The returned reference stays good while the list grows or is sorted, until the item
    // is deleted.
    std::unique_ptr<TXMLDBVersion> item(new TXMLDBVersion(*this));
    FItems.push_back(std::move(item));
    return *FItems.back();
}

TXMLDBVersion &TXMLDBVersions::Add(QXmlStreamReader &AReader, const TMDBVersion &AFormat)
{
    TXMLDBVersion &item = Add();
    try {
        item.ReadFromNode(AReader, AFormat);
    } catch (...) {
        // Setting the version may have sorted the new item away from the end, so it is looked up
        // rather than popped. The error goes on to the caller.
        FItems.erase(FItems.begin() + IndexOf(&item));
        throw;
    }
    return item;
}

void TXMLDBVersions::Delete(int AIndex)
{
    // Called just for its range check, which raises before anything is erased.
    Items(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}

void TXMLDBVersions::Clear()
{
    // Outside loading, each destroyed item marks the script modified; callers that want an
    // unmodified script reset the mark afterwards.
    FItems.clear();
}

TXMLDBVersion *TXMLDBVersions::FindVersion(const TMDBVersion &AVersion) const
{
    // Compares the items one by one and does not need them sorted. Null means the version is free.
    for (const auto &item : FItems)
        if (item->Version() == AVersion)
            return item.get();
    return nullptr;
}

void TXMLDBVersions::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto &a, const auto &b) { return a->Version() < b->Version(); });
}

TXMLDBVersion *TXMLDBVersions::FirstVersion()
{
    // Sorts first, so the result is the lowest version whatever the order was, but indexes
    // obtained earlier may no longer fit.
    Sort();
    return FItems.empty() ? nullptr : FItems.front().get();
}

TXMLDBVersion *TXMLDBVersions::LastVersion()
{
    Sort();
    return FItems.empty() ? nullptr : FItems.back().get();
}

TXMLDBVersion *TXMLDBVersions::LastEnabledVersion()
{
    Sort();
    // Walks down from the highest version: with 1.0, 1.1 and a disabled 1.2 it returns 1.1.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
        if ((*it)->Enabled())
            return it->get();
    return nullptr;
}

QString TXMLDBVersions::FirstUniqueVersionStr()
{
    const TXMLDBVersion *last = LastVersion();
    if (!last)
        return QStringLiteral("1.0.0.0");
    return TMDBVersion::Create(last->VersionMajor(), last->VersionMinor(), last->VersionRelease() + 1, 0).ToString();
}

bool TXMLDBVersions::Modified() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto &item) { return item->Modified(); });
}

int TXMLDBVersions::IndexOf(const TXMLDBVersion *AItem) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AItem)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------
// TXMLDBScript

namespace {
// Sets a collection state for a scope and puts it back to ready, also when
// an error leaves the scope.
class TStateScope
{
public:
    // The setter is passed in as a function without captures, written in the TXMLDBScript methods
    // that open a scope, so this class does not call the collection itself.
    TStateScope(TXMLDBVersions &AVersions, TXMLDBVersionsState AState, void (*ASet)(TXMLDBVersions &, TXMLDBVersionsState))
        : FVersions(AVersions), FSet(ASet)
    {
        FSet(FVersions, AState);
    }
    // Goes back to ready and not to the state found before, so scopes on one collection must not
    // be nested.
    ~TStateScope() { FSet(FVersions, xvsReady); }

private:
    TXMLDBVersions &FVersions;
    void (*FSet)(TXMLDBVersions &, TXMLDBVersionsState);
};
} // namespace

TXMLDBScript::TXMLDBScript(QObject *AOwner)
    : QObject(AOwner), FVersions(std::make_unique<TXMLDBVersions>(this))
{
    NewScript();
}

TXMLDBScript::~TXMLDBScript() = default;

void TXMLDBScript::NewScript()
{
    FScriptVersion = Format3;
    FProjectName.clear();
    FDescription.clear();
    FModifiedTime = QDateTime::currentDateTime();
    // Set after the modified time, so both start with the same moment.
    SetCreateTime(FModifiedTime);
    FVersions->Clear();
    // Comes last, because the items destroyed by Clear have marked the script modified.
    SetModified(false);
}

void TXMLDBScript::SetProjectName(const QString &AValue)
{
    if (AValue != FProjectName) {
        // The project name is part of the signed text of the items, so a change here makes the
        // signatures they hold out of date.
        FProjectName = AValue;
        FModified = true;
    }
}

void TXMLDBScript::SetDescription(const QString &AValue)
{
    if (AValue != FDescription) {
        FDescription = AValue;
        FModified = true;
    }
}

void TXMLDBScript::SetCreateTime(const QDateTime &AValue)
{
    FCreateTime = AValue;
    // Keeps the modified time from lying before the creation time, raising it when needed.
    if (FModifiedTime < AValue)
        FModifiedTime = AValue;
}

bool TXMLDBScript::Modified() const
{
    return FModified || FVersions->Modified();
}

void TXMLDBScript::SetModified(bool AValue)
{
    if (AValue) {
        FModified = true;
        FModifiedTime = QDateTime::currentDateTime();
    } else {
        FModified = false;
        // The items must be reset as well, otherwise Modified would still report true through
        // them.
        for (int i = 0; i < FVersions->Count(); ++i)
            FVersions->Items(i).SetModified(false);
    }
}

void TXMLDBScript::EndUpdate()
{
    // An EndUpdate too many is ignored, so the count does not go below zero and a later lock still
    // works.
    if (FUpdateLockCount > 0)
        --FUpdateLockCount;
}

QString TXMLDBScript::DecodeFileText(const QByteArray &AData)
{
    // A byte order mark decides at once. Without one the bytes are tried as UTF-8 and then read as
    // windows-1250. The order works because accented windows-1250 text is seldom valid UTF-8: an
    // "é" is the single byte E9, which cannot stand alone there.
    if (auto encoding = QStringConverter::encodingForData(AData)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(AData);
    }
    if (IsValidUtf8(AData))
        return QString::fromUtf8(AData);
    QStringDecoder decoder("windows-1250");
    return decoder.decode(AData);
}

void TXMLDBScript::LoadFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDBVersionsError(
            QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(AFileName, file.errorString()));
    LoadFromXML(DecodeFileText(file.readAll()));
    // Reading the items sets their modified marks through SetVersionString, so the marks are
    // cleared once all is loaded.
    SetModified(false);
}

void TXMLDBScript::SaveToFile(const QString &AFileName)
{
    QSaveFile file(AFileName);
    // The UTF-8 byte order mark, by which DecodeFileText recognises the encoding on loading.
    QByteArray data("\xEF\xBB\xBF");
    data += SaveToXML().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EXMLDBVersionsError(
            QStringLiteral("Soubor \"%1\" nelze uložit: %2").arg(AFileName, file.errorString()));
}

QString TXMLDBScript::SaveToXML()
{
    // A script loaded in an older format is raised to format 3 by saving, and this also sets which
    // fields WriteToNode writes.
    FScriptVersion = Format3;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(RootName);
    writer.writeAttribute(AttrVersion, ScriptVersionStr());
    writer.writeAttribute(AttrProjectName, FProjectName);
    writer.writeAttribute(AttrDescription, FDescription);
    writer.writeAttribute(AttrCreated, XMLDBDateTimeToStr(FCreateTime));
    writer.writeAttribute(AttrModified, XMLDBDateTimeToStr(FModifiedTime));
    WriteItems(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    // A writer into a string cannot know the encoding; the file is UTF-8.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString first = text.left(lineEnd);
    // Just the first line is replaced, and only if it is an XML declaration that names no
    // encoding.
    if (first.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive) && !first.contains(QLatin1String("encoding")))
        text.replace(0, first.size(), QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    FXML = text.split(QLatin1Char('\n'));
    // The final line break would otherwise leave an empty last line.
    if (!FXML.isEmpty() && FXML.last().isEmpty())
        FXML.removeLast();
    return text;
}

void TXMLDBScript::WriteItems(QXmlStreamWriter &AWriter)
{
    // An item's own change is passed on to the script before writing.
    if (FVersions->Modified())
        SetModified(true);
    // The root's attributes are written already: the new modified time goes
    // into the next writing.
    TStateScope state(*FVersions, xvsSaving,
                      [](TXMLDBVersions &v, TXMLDBVersionsState s) { v.SetXMLState(s); });
    // The file lists the items from the lowest version up, whatever order they were added in.
    FVersions->Sort();
    for (int i = 0; i < FVersions->Count(); ++i)
        FVersions->Items(i).WriteToNode(AWriter, FScriptVersion);
}

void TXMLDBScript::LoadFromXML(const QString &AText)
{
    QXmlStreamReader reader(AText);
    // Done before anything is cleared: a text without a readable root element leaves the present
    // script untouched. An error further on leaves what was loaded up to then.
    if (!NextChild(reader))
        RaiseXmlError(reader);
    FVersions->Clear();
    const QXmlStreamAttributes attrs = reader.attributes();
    // A root without a version attribute is taken as format 1.
    FScriptVersion = attrs.hasAttribute(AttrVersion)
                         ? TMDBVersion::FromValue(StrToVersion(attrs.value(AttrVersion).toString()))
                         : Format1;
    FProjectName = AttrText(attrs, AttrProjectName);
    // Read before the creation time, since SetCreateTime compares with it and would otherwise use
    // the time of the previous script.
    FModifiedTime = ReadTime(attrs, AttrModified);
    SetCreateTime(ReadTime(attrs, AttrCreated));
    FDescription = AttrText(attrs, AttrDescription);
    // Comes after the project name and description, which the signature checks of the items need.
    ReadItems(reader);
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        RaiseXmlError(reader);
    FXML = AText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

void TXMLDBScript::ReadItems(QXmlStreamReader &AReader)
{
    // While this state lasts, new items and the removal of a failed one do not mark the script
    // modified. The scope ends it on errors too.
    TStateScope state(*FVersions, xvsLoading,
                      [](TXMLDBVersions &v, TXMLDBVersionsState s) { v.SetXMLState(s); });
    while (NextChild(AReader)) {
        // Unknown elements are stepped over whole, so the reader stands at the next sibling. An
        // item that fails stops the loading.
        if (AReader.name() == ItemName)
            FVersions->Add(AReader, FScriptVersion);
        else
            AReader.skipCurrentElement();
    }
    FVersions->Sort();
}

QStringList TXMLDBScript::XML()
{
    // The lines come from a full save, so asking for them also sorts and signs the items and sets
    // the format to 3.
    SaveToXML();
    return FXML;
}

void TXMLDBScript::SetXML(const QStringList &AValue)
{
    LoadFromXML(AValue.join(QLatin1Char('\n')));
}
