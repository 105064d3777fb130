#pragma once
// Pictures of a report: the bytes of a picture checked and brought to one
// of the formats prepared pages carry (PNG, JPEG, SVG; other formats Qt
// reads become PNG), and the files a template may read: only those inside
// the report folder.

#include <QByteArray>
#include <QString>

namespace report {

// The largest picture or file a report reads.
constexpr qint64 MaxPictureBytes = 32 * 1024 * 1024;

// The picture in AData as PNG, JPEG or SVG bytes, its format in AFormat
// ("png", "jpeg", "svg"). Raises EReportError (message only) for data that
// is no picture, or an SVG that refers to anything outside itself.
QByteArray NormalizePicture(const QByteArray &AData, QByteArray &AFormat);

// The content of AName, a path relative to AReportDir that stays inside it
// (also through links). Raises EReportError (message only) otherwise, and
// for a missing, unreadable or too large file.
QByteArray ReadReportFolderFile(const QString &AReportDir, const QString &AName);

} // namespace report
