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
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return locale.toString(value.toDateTime(), QLocale::ShortFormat);
    case QMetaType::Double:
        return locale.toString(value.toDouble(), 'f', qMax(0, -static_cast<int>(m_dataSet->Field(index.column()).Scale)));
    default:
        return value;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_dataSet || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString name = m_dataSet->Field(section).Name;
    return m_captions.value(name.toUpper(), name);
}

} // namespace db
