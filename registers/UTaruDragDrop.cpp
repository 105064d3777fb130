/*
 * Turns a dragged welder or test question into bytes under its own MIME type and back:
 * CreateMimeData packs the numbers in a fixed order, and the static readers answer nothing unless
 * the format matches and the length fits exactly.
 */
#include "registers/UTaruDragDrop.h"

#include <QDataStream>
#include <QIODevice>

namespace {

QByteArray Pack(std::initializer_list<qint64> AValues)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (qint64 value : AValues)
        out << value;
    return bytes;
}

// Reads ACount numbers; false when the data hold anything else.
bool Unpack(const QByteArray &ABytes, qint64 *AValues, int ACount)
{
    QDataStream in(ABytes);
    for (int i = 0; i < ACount; ++i)
        in >> AValues[i];
    // Each qint64 takes 8 bytes, so short data spoil the stream status and longer data fail atEnd:
    // 24 bytes do not pass for a single ID.
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

QMimeData *TTARUDragWelder::CreateMimeData() const
{
    auto *data = new QMimeData;
    data->setData(MimeType, Pack({FWelderID}));
    return data;
}

std::optional<qint64> TTARUDragWelder::WelderIDOf(const QMimeData *AData)
{
    if (!AData || !AData->hasFormat(MimeType))
        return std::nullopt;
    qint64 id = 0;
    if (!Unpack(AData->data(MimeType), &id, 1))
        return std::nullopt;
    return id;
}

QMimeData *TTARUDragTestQuestion::CreateMimeData() const
{
    auto *data = new QMimeData;
    data->setData(MimeType, Pack({FQuestionID, FGroupID, FPosition}));
    return data;
}

std::unique_ptr<TTARUDragTestQuestion> TTARUDragTestQuestion::FromMimeData(const QMimeData *AData)
{
    if (!AData || !AData->hasFormat(MimeType))
        return nullptr;
    qint64 values[3] = {};
    if (!Unpack(AData->data(MimeType), values, 3))
        return nullptr;
    // The starting control does not travel with the data, so Control() is null here.
    return std::make_unique<TTARUDragTestQuestion>(nullptr, values[0], values[1], values[2]);
}
