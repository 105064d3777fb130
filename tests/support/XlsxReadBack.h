#pragma once
// Reading an exported .xlsx file back in tests: its zip entries (through
// libarchive; the test program links LibArchive::LibArchive) and the cells
// of its first sheet.

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

namespace xlsx_test {

// The entries of a zip file by name.
inline QMap<QString, QByteArray> ReadZip(const QString &APath)
{
    QMap<QString, QByteArray> entries;
    archive *zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, QFile::encodeName(APath).constData(), 16384) == ARCHIVE_OK) {
        archive_entry *entry = nullptr;
        while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
            QByteArray data;
            char buffer[8192];
            la_ssize_t n = 0;
            while ((n = archive_read_data(zip, buffer, sizeof buffer)) > 0)
                data.append(buffer, static_cast<qsizetype>(n));
            entries.insert(QString::fromUtf8(archive_entry_pathname(entry)), data);
        }
    }
    archive_read_free(zip);
    return entries;
}

struct TSheetCell
{
    QString Type;  // the cell's t attribute: "" for a number, "b", "s", "inlineStr"...
    QString Style; // the s attribute
    QString Value; // text of a text cell, the number or flag otherwise
};

// The text of the element the reader is at, over all its <t> children.
inline QString ElementText(QXmlStreamReader &AXml)
{
    QString text;
    const QString end = AXml.name().toString();
    while (!AXml.atEnd()) {
        AXml.readNext();
        if (AXml.isStartElement() && AXml.name() == QLatin1String("t"))
            text += AXml.readElementText();
        else if (AXml.isEndElement() && AXml.name() == end)
            break;
    }
    return text;
}

// The cells of the first sheet by reference ("A1"), text cells resolved.
inline QMap<QString, TSheetCell> ReadSheet(const QMap<QString, QByteArray> &AZip)
{
    QStringList shared;
    QXmlStreamReader strings(AZip.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << ElementText(strings);
    }
    QMap<QString, TSheetCell> cells;
    QXmlStreamReader xml(AZip.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            continue;
        TSheetCell cell;
        const QString ref = xml.attributes().value(QLatin1String("r")).toString();
        cell.Type = xml.attributes().value(QLatin1String("t")).toString();
        cell.Style = xml.attributes().value(QLatin1String("s")).toString();
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("v"))
                cell.Value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                cell.Value = ElementText(xml);
            else if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
        }
        if (cell.Type == QLatin1String("s"))
            cell.Value = shared.value(cell.Value.toInt());
        cells.insert(ref, cell);
    }
    return cells;
}

inline bool IsTextCell(const TSheetCell &ACell)
{
    return ACell.Type == QLatin1String("s") || ACell.Type == QLatin1String("inlineStr") || ACell.Type == QLatin1String("str");
}

} // namespace xlsx_test
