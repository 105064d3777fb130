/*
 * Makes a combo box stand for the key of its chosen row instead of the row's number. The key is
 * not stored but read from the list: KeyColumns finds the key fields by their header names and
 * RowKey takes their values from the current row. SetKeyValue goes the other way, through
 * FindKeyRow and KeysEqual. Only while the list reloads is the key kept aside, by
 * ListAboutToBeReset, so that ListReset can find its row again.
 */
#include "core/UMLookupComboBox.h"

#include "examrules/UMEExamConvert.h"

#include <QAbstractItemModel>
#include <QStandardItemModel>

namespace {

bool IsFloating(const QVariant &V) { return V.typeId() == QMetaType::Double || V.typeId() == QMetaType::Float; }

// Booleans count as the numbers 0 and 1.
bool IsNumber(const QVariant &V)
{
    return V.typeId() == QMetaType::Bool || IsFloating(V) || examrules::VarIsOrdinal(V);
}

QString TrimRight(QString S)
{
    qsizetype n = S.size();
    while (n > 0 && S.at(n - 1).isSpace())
        --n;
    S.truncate(n);
    return S;
}

bool IsList(const QVariant &V)
{
    return V.typeId() == QMetaType::QVariantList || V.typeId() == QMetaType::QStringList;
}

// A key whose values are all Null is no key.
QVariant NormalizedKey(const QVariant &AKey)
{
    // A Null of a certain type becomes a plain Null. Of lists, (Null, Null) becomes Null, while
    // (5, Null) stays a key.
    if (!IsList(AKey))
        return AKey.isNull() ? QVariant() : AKey;
    const QVariantList items = AKey.toList();
    for (const QVariant &item : items)
        if (!item.isNull())
            return items;
    return QVariant();
}

} // namespace

TMLookupComboBox::TMLookupComboBox(QWidget *AParent) : QComboBox(AParent)
{
    // With a placeholder the box does not choose the first row by itself
    // when the rows of an empty list arrive: no choice stays no choice.
    setPlaceholderText(QStringLiteral(" "));
    connect(this, &QComboBox::currentIndexChanged, this, &TMLookupComboBox::KeyValueChanged);
}

void TMLookupComboBox::SetListSource(QAbstractItemModel *AModel)
{
    for (const QMetaObject::Connection &c : std::as_const(FListConnections))
        disconnect(c);
    FListConnections.clear();
    // Must be read before the list is replaced, because the key comes from the current row of the
    // old list.
    const bool hadKey = !KeyValue().isNull();
    FListSource = AModel;
    {
        const QSignalBlocker blocker(this);
        // A box always has a model; without a list it gets an empty one of
        // its own (the list itself is never emptied through the box).
        setModel(AModel ? AModel : new QStandardItemModel(this));
        UpdateListColumn();
        setCurrentIndex(-1);
    }
    // The blocker swallowed the change of row, so it is announced here, but only if a key was
    // really lost.
    if (hadKey)
        emit currentIndexChanged(-1);
    if (!AModel)
        return;
    // Connected after setModel, so the box's own handling of a reset runs first and ListReset has
    // the last word on the chosen row.
    FListConnections = {
        connect(AModel, &QAbstractItemModel::modelAboutToBeReset, this, &TMLookupComboBox::ListAboutToBeReset),
        connect(AModel, &QAbstractItemModel::modelReset, this, &TMLookupComboBox::ListReset),
        connect(AModel, &QAbstractItemModel::headerDataChanged, this, &TMLookupComboBox::UpdateListColumn),
        connect(AModel, &QAbstractItemModel::columnsInserted, this, &TMLookupComboBox::UpdateListColumn),
        connect(AModel, &QAbstractItemModel::columnsRemoved, this, &TMLookupComboBox::UpdateListColumn),
        connect(AModel, &QObject::destroyed, this, [this] { FListSource = nullptr; }),
    };
}

void TMLookupComboBox::SetKeyFieldNames(const QStringList &AValue) { FKeyFieldNames = AValue; }

void TMLookupComboBox::SetKeyFieldNames(const QString &AValue)
{
    // Empty parts are dropped, so "ZO;DIVIZE;" gives two fields.
    SetKeyFieldNames(AValue.split(u';', Qt::SkipEmptyParts));
}

void TMLookupComboBox::SetListFieldName(const QString &AValue)
{
    FListFieldName = AValue;
    UpdateListColumn();
}

int TMLookupComboBox::FieldColumn(const QAbstractItemModel &AModel, const QString &AFieldName)
{
    for (int c = 0; c < AModel.columnCount(); ++c)
        if (AModel.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().compare(AFieldName, Qt::CaseInsensitive) ==
            0)
            return c;
    return -1;
}

bool TMLookupComboBox::KeysEqual(const QVariant &A, const QVariant &B)
{
    // Nulls are settled before any conversion, which would turn a Null into 0 or an empty text and
    // make it equal to a real key.
    if (A.isNull() || B.isNull())
        return A.isNull() && B.isNull();
    if (IsList(A) || IsList(B)) {
        // A list never equals a single value, not even a list of one item.
        if (!IsList(A) || !IsList(B))
            return false;
        const QVariantList a = A.toList();
        const QVariantList b = B.toList();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!KeysEqual(a.at(i), b.at(i)))
                return false;
        return true;
    }
    if (IsNumber(A) && IsNumber(B)) {
        // 2 equals 2.0 here. Two whole numbers are compared as 64-bit integers instead, because a
        // double would lose the last digits of large ones.
        if (IsFloating(A) || IsFloating(B))
            return A.toDouble() == B.toDouble();
        return A.toLongLong() == B.toLongLong();
    }
    // A number against a text also ends here: 5 equals "5 ". Leading blanks and upper or lower
    // case do count.
    return TrimRight(A.toString()) == TrimRight(B.toString());
}

QList<int> TMLookupComboBox::KeyColumns() const
{
    QList<int> columns;
    if (!FListSource)
        return columns;
    for (const QString &name : FKeyFieldNames) {
        const int column = FieldColumn(*FListSource, name);
        // One unknown field makes the whole key unusable; a key of the remaining fields could
        // match the wrong rows.
        if (column < 0)
            return {};
        columns.append(column);
    }
    return columns;
}

QVariant TMLookupComboBox::RowKey(int ARow, const QList<int> &AColumns) const
{
    QVariantList values;
    for (int column : AColumns) {
        const QVariant value = FListSource->index(ARow, column).data(Qt::EditRole);
        values.append(value.isNull() ? QVariant() : value);
    }
    if (values.size() == 1)
        return values.constFirst();
    return NormalizedKey(values);
}

QVariant TMLookupComboBox::KeyValue() const
{
    const QList<int> columns = KeyColumns();
    const int row = currentIndex();
    // No columns also means no list, so FListSource may be used after this test.
    if (columns.isEmpty() || row < 0 || row >= FListSource->rowCount())
        return QVariant();
    return RowKey(row, columns);
}

int TMLookupComboBox::FindKeyRow(const QVariant &AKey) const
{
    const QList<int> columns = KeyColumns();
    if (columns.isEmpty())
        return -1;
    const QVariant key = NormalizedKey(AKey);
    // With duplicate keys the first row wins.
    for (int row = 0; row < FListSource->rowCount(); ++row)
        if (KeysEqual(RowKey(row, columns), key))
            return row;
    return -1;
}

bool TMLookupComboBox::SetKeyValue(const QVariant &AKey)
{
    const int row = FindKeyRow(AKey);
    // Only a real key without a row is refused. For a Null key without a matching row the -1 goes
    // on and clears the choice.
    if (row < 0 && !NormalizedKey(AKey).isNull())
        return false;
    setCurrentIndex(row);
    return true;
}

void TMLookupComboBox::UpdateListColumn()
{
    if (!FListSource)
        return;
    const int column = FListFieldName.isEmpty() ? 0 : FieldColumn(*FListSource, FListFieldName);
    // An unknown field leaves the shown column as it is; the header and column signals of the list
    // call this again when the field may have appeared.
    if (column >= 0 && column != modelColumn())
        setModelColumn(column);
}

void TMLookupComboBox::ListAboutToBeReset()
{
    // A second announcement would overwrite the kept key and store the blocked state as the one to
    // return to.
    if (FResetting)
        return;
    FKeptKey = KeyValue();
    FResetting = true;
    // The box would choose some row of the new contents by itself; nobody
    // hears of that, only of the row chosen again below.
    FWasBlocked = blockSignals(true);
}

void TMLookupComboBox::ListReset()
{
    if (!FResetting)
        return;
    UpdateListColumn();
    // Still blocked here. The signal follows below only if the key differs: key 7 moving from row
    // 2 to row 5 stays silent, key 7 gone from the list is announced.
    setCurrentIndex(FindKeyRow(FKeptKey));
    blockSignals(FWasBlocked);
    FResetting = false;
    // The state is put back before the signal, so a slot that reloads the list again finds the box
    // ready for it.
    const QVariant kept = FKeptKey;
    FKeptKey = QVariant();
    if (!KeysEqual(KeyValue(), kept))
        emit currentIndexChanged(currentIndex());
}
