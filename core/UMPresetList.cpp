/*
 * Keeps a list of rows in memory under named, typed fields and offers it to views as a table
 * model. AppendRow converts the values to the types of their fields, and data reads them back
 * through the range-checked Value. Changes are announced either row by row or, between BeginUpdate
 * and EndUpdate, as one reset of the whole model.
 */
#include "core/UMPresetList.h"

#include "core/base/Exception.h"

namespace {

QString DataSourceNameOf(const QString &AName)
{
    // "dxmdABC" gives "dsABC", with the prefix in any case. Other names give an empty text, which
    // HasName does not compare.
    const QString prefix = QStringLiteral("dxmd");
    return AName.startsWith(prefix, Qt::CaseInsensitive) ? QStringLiteral("ds") + AName.mid(prefix.size()) : QString();
}

// The value as its column keeps it.
QVariant ToFieldType(const QVariant &AValue, QMetaType::Type AType)
{
    if (AValue.isNull() || AValue.typeId() == AType)
        return AValue;
    QVariant value = AValue;
    // A value that cannot be converted becomes Null without an error, such as the text "abc" in an
    // integer field.
    return value.convert(QMetaType(AType)) ? value : QVariant();
}

} // namespace

TMPresetList::TMPresetList(const QString &AName, const TMPresetFields &AFields, QObject *AParent)
    : QAbstractTableModel(AParent), FName(AName), FDataSourceName(DataSourceNameOf(AName)), FFields(AFields)
{
}

bool TMPresetList::HasName(const QString &AName) const
{
    return AName.compare(FName, Qt::CaseInsensitive) == 0 ||
           (!FDataSourceName.isEmpty() && AName.compare(FDataSourceName, Qt::CaseInsensitive) == 0);
}

int TMPresetList::FieldIndex(const QString &AName) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (FFields.at(i).Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMPresetList::SetFields(const TMPresetFields &AFields)
{
    // The rows match the fields by position only, so new fields make the old rows meaningless and
    // both change within one update.
    TMPresetListUpdate update(*this);
    FFields = AFields;
    FRows.clear();
}

QVariant TMPresetList::Value(int ARow, int AField) const
{
    if (ARow < 0 || ARow >= RowCount() || AField < 0 || AField >= FieldCount())
        return QVariant();
    return FRows[static_cast<size_t>(ARow)].at(AField);
}

QVariant TMPresetList::Value(int ARow, const QString &AFieldName) const
{
    const int field = FieldIndex(AFieldName);
    // An unknown field name is an error, whereas a row out of range just gives Null.
    if (field < 0)
        throw Exception(QStringLiteral("Pole %1 nenalezeno").arg(AFieldName));
    return Value(ARow, field);
}

void TMPresetList::Clear()
{
    TMPresetListUpdate update(*this);
    FRows.clear();
}

void TMPresetList::AppendRow(const QVariantList &AValues)
{
    QVariantList row;
    row.reserve(FieldCount());
    // Missing values become Null and surplus ones are ignored: two values for three fields leave
    // the third Null.
    for (int i = 0; i < FieldCount(); ++i)
        row.append(ToFieldType(AValues.value(i), FFields.at(i).Type));
    const int at = RowCount();
    // Within an open update the running reset already covers the new row; an insertion must not be
    // announced inside it.
    if (FUpdateCount == 0)
        beginInsertRows(QModelIndex(), at, at);
    FRows.push_back(std::move(row));
    if (FUpdateCount == 0)
        endInsertRows();
}

void TMPresetList::BeginUpdate()
{
    // Updates may be nested: two calls here and two of EndUpdate count 1, 2, 1, 0, and views see a
    // single reset.
    if (FUpdateCount++ == 0)
        beginResetModel();
}

void TMPresetList::EndUpdate()
{
    // An EndUpdate without its BeginUpdate does nothing, so the count cannot fall below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        endResetModel();
}

int TMPresetList::rowCount(const QModelIndex &AParent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return AParent.isValid() ? 0 : RowCount();
}

int TMPresetList::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FieldCount();
}

QVariant TMPresetList::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::EditRole))
        return QVariant();
    return Value(AIndex.row(), AIndex.column());
}

QVariant TMPresetList::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Anything but a field's caption is left to the base class, which numbers the rows.
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection < 0 || ASection >= FieldCount())
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    // TMLookupComboBox::FieldColumn finds its fields by this text, so it must stay the field's
    // name and not a translated caption.
    return FFields.at(ASection).Name;
}
