/*
 * Feeds a Qt view straight from a dataset: row counts, values and field names are read from it at
 * each call, and of the content just the captions and the date texts are kept here. The dataset's
 * signals, wired in the constructor, are turned into the model's own change signals, which is how
 * a view learns that it must ask again. The dataset is held by a QPointer, so once it is destroyed
 * the model reports no rows and no columns instead of touching freed memory.
 */
#include "platform/db/DataSetModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace db {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::Reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(dataSet, &DataSet::RowChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataSet, &DataSet::RowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    });
    connect(dataSet, &DataSet::RowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        endRemoveRows();
    });
}

void DataSetModel::SetCaption(const QString &field, const QString &caption)
{
    // Captions are keyed by the upper-case name, so the lookups must upper-case too. The column of
    // the field is not searched for, the whole header is announced as changed; qMax keeps the
    // range valid while there are no columns.
    m_captions.insert(field.toUpper(), caption);
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->RecordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet || !m_dataSet->Active() ? 0 : m_dataSet->FieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid())
        return QVariant();
    const QVariant value = m_dataSet->RowValue(index.row(), index.column());
    if (role == Qt::EditRole)
        return value;
    if (role != Qt::DisplayRole)
        return QVariant();
    // Dates and numbers in the Czech form the office reads.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateText(value.toDate());
    case QMetaType::QDateTime:
        return m_locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::Double:
        // Scale is a negative power of ten: -2 prints two decimals, while zero or a positive scale
        // prints none.
        return m_locale.toString(value.toDouble(), 'f', qMax(0, -static_cast<int>(m_dataSet->Field(index.column()).Scale)));
    default:
        return value;
    }
}

QString DataSetModel::DateText(const QDate &date) const
{
    // Bounded: a list of many distinct dates starts the memory again.
    constexpr int MaxRemembered = 20000;
    const qint64 day = date.toJulianDay();
    if (const auto found = m_dateTexts.constFind(day); found != m_dateTexts.cend())
        return *found;
    // Emptying everything at the limit keeps the lookup a single hash access, with no record of
    // age or use.
    if (m_dateTexts.size() >= MaxRemembered)
        m_dateTexts.clear();
    const QString text = m_locale.toString(date, QLocale::ShortFormat);
    m_dateTexts.insert(day, text);
    return text;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_dataSet || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = m_dataSet->Field(section).Name;
    return m_captions.value(name.toUpper(), name);
}

} // namespace db
