#pragma once
// One lookup list of the presets module kept in memory: a name ("dxmdStaty"),
// named typed columns and rows of values. It is the model that combo boxes
// and lookup columns of the data forms bind to, found by its own name or by
// its data-source name ("dsStaty").

#include <QAbstractTableModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <vector>

// A column of a list.
struct TMPresetField
{
    QString Name;
    QMetaType::Type Type = QMetaType::QString;
    int Size = 0;    // characters of a text column; 0 when not given
    QString Caption; // the label a form shows; empty: the name
};

using TMPresetFields = QList<TMPresetField>;

class TMPresetList : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TMPresetList(const QString &AName, const TMPresetFields &AFields = {}, QObject *AParent = nullptr);

    const QString &Name() const { return FName; }
    // "dsX" for the list "dxmdX".
    const QString &DataSourceName() const { return FDataSourceName; }
    // Whether AName is the list's name or its data-source name (any case).
    bool HasName(const QString &AName) const;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const TMPresetField &Field(int AIndex) const { return FFields.at(AIndex); }
    const TMPresetFields &Fields() const { return FFields; }
    // The column of that name (any case), -1 when none.
    int FieldIndex(const QString &AName) const;
    // Replaces the columns; the rows go with them.
    void SetFields(const TMPresetFields &AFields);

    int RowCount() const { return static_cast<int>(FRows.size()); }
    // A null value for a row or column out of range.
    QVariant Value(int ARow, int AField) const;
    // Raises "Pole %s nenalezeno" for an unknown column.
    QVariant Value(int ARow, const QString &AFieldName) const;

    // Removes every row.
    void Clear();
    // Appends a row: missing values are null, surplus ones dropped, and a
    // value of another type than its column's is converted to it (null when
    // it cannot be).
    void AppendRow(const QVariantList &AValues);

    // While a list is being refilled the views bound to it hold still and
    // take the new contents once at the end. Nests.
    void BeginUpdate();
    void EndUpdate();

    // QAbstractTableModel: the column names as the header, the values in
    // the display and the edit role.
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    QString FName;
    QString FDataSourceName;
    TMPresetFields FFields;
    std::vector<QVariantList> FRows;
    int FUpdateCount = 0;
};

// Holds a list's views still for the life of the guard.
class TMPresetListUpdate
{
public:
    explicit TMPresetListUpdate(TMPresetList &AList) : FList(AList) { FList.BeginUpdate(); }
    ~TMPresetListUpdate() { FList.EndUpdate(); }
    TMPresetListUpdate(const TMPresetListUpdate &) = delete;
    TMPresetListUpdate &operator=(const TMPresetListUpdate &) = delete;

private:
    TMPresetList &FList;
};
