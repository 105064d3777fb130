#pragma once
// A table model over a dataset for the grids: one column per field, the
// dataset's current row follows the selected row.

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QLocale>
#include <QPointer>

namespace db {

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    DataSet *GetDataSet() const { return m_dataSet; }
    // Column captions; a field without one shows its name.
    void SetCaption(const QString &field, const QString &caption);
    // Whether the field was given a caption.
    bool HasCaption(const QString &field) const { return m_captions.contains(field.toUpper()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString DateText(const QDate &date) const;

    QPointer<DataSet> m_dataSet;
    QHash<QString, QString> m_captions;
    // The locale of the texts, taken once, and the text of each date shown
    // (a list repeats its dates; the locale reads its format again for
    // every date it writes).
    QLocale m_locale;
    mutable QHash<qint64, QString> m_dateTexts;
};

} // namespace db
