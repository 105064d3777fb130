#pragma once
// The lookup box of the data forms: a combo box over a list model (a list
// of the presets module, or any table model whose columns are named by
// their horizontal header) that shows one field of the chosen row and
// stands for its key. The key is one field or several ("TYPODBER;ZO;
// DIVIZE;EVCISLO" of a customer); a key of several fields is a QVariantList
// in the fields' order, no choice is Null.

#include <QComboBox>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

class TMLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TMLookupComboBox(QWidget *AParent = nullptr);

    // The list; the box does not own it. nullptr leaves the box empty.
    QAbstractItemModel *ListSource() const { return FListSource; }
    void SetListSource(QAbstractItemModel *AModel);

    // The key fields; "A;B" sets two.
    const QStringList &KeyFieldNames() const { return FKeyFieldNames; }
    void SetKeyFieldNames(const QStringList &AValue);
    void SetKeyFieldNames(const QString &AValue);
    // The field the box shows.
    const QString &ListFieldName() const { return FListFieldName; }
    void SetListFieldName(const QString &AValue);

    // The key of the chosen row: Null when none is chosen, a QVariantList
    // for a key of several fields.
    QVariant KeyValue() const;
    // Chooses the row of AKey (Null: the row whose key is empty, or none).
    // A key no row has changes nothing and answers false.
    bool SetKeyValue(const QVariant &AKey);
    // The row of AKey, -1 when none.
    int FindKeyRow(const QVariant &AKey) const;

    // The column of the field named AFieldName (any case), -1 when none.
    static int FieldColumn(const QAbstractItemModel &AModel, const QString &AFieldName);
    // Whether two key values are the same: Null only equals Null, numbers
    // (Booleans included) compare by value, anything else by its text
    // without trailing blanks (fixed-length texts come padded). Lists
    // compare item by item.
    static bool KeysEqual(const QVariant &A, const QVariant &B);

signals:
    // The key changed: by the user, by SetKeyValue, or because the list was
    // reloaded without the chosen key.
    void KeyValueChanged();

private:
    QList<int> KeyColumns() const;
    QVariant RowKey(int ARow, const QList<int> &AColumns) const;
    void UpdateListColumn();
    void ListAboutToBeReset();
    void ListReset();

    QAbstractItemModel *FListSource = nullptr;
    QStringList FKeyFieldNames;
    QString FListFieldName;
    // The key kept across a reload of the list.
    QVariant FKeptKey;
    bool FResetting = false;
    bool FWasBlocked = false;
    QList<QMetaObject::Connection> FListConnections;
};
