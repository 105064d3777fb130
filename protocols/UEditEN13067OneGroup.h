#pragma once
// The groups of an EN 13067 exam (one to five, each a base material and an
// EN 13067 subgroup, with an optional WPS number and EWF 581 module): the
// list the record dialog shows sorted by subgroup, the rules that map it
// to the row's group slots (WPSn, MODULn, ZAKLMATn, SKUPINAn), and the
// small dialog "Zkouška EN 13067" that edits one group.

#include "core/UFormModalDialog.h"
#include "examrules/IMEDataRow.h"
#include "examrules/UMEEN13067Plastic.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QCheckBox;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class TMLookupComboBox;

// One group.
struct TEN13067Group
{
    QVariant Modul, WPS, ZaklMat, Skupina;
};
using TEN13067Groups = QList<TEN13067Group>;

namespace EN13067Rules {

// The number of group slots of a row.
constexpr int MaxGroups = 5;
// The groups stored in the row: slot n (1..5) gives a group when its
// SKUPINAn is not empty, in slot order.
TEN13067Groups GroupsFromRow(const IMEDataRow &ARow);
// The display order: the record indexes sorted ascending by subgroup
// (TEN13067Subgroup::Compare of the subgroup texts, no base material),
// equal ones in record order.
QList<int> DisplayOrder(const TEN13067Groups &AGroups);
// The slot values of the groups: the record shown at position p goes to
// slot p + 1; the slots above the number of groups are cleared (Null).
// Keys are the column names (WPS1, MODUL1, ZAKLMAT1, SKUPINA1, ...).
QVariantMap SlotValues(const TEN13067Groups &AGroups);
// The subgroups of the groups, positions 1.. in record order.
TEN13067Subgroups Subgroups(const TEN13067Groups &AGroups);

// The TPG 927 04 variant for the groups: whether the groups have an
// equivalent (the box may be ticked), and the TPG designation of a ticked
// box (Null when unticked or not allowed).
struct TTPGState
{
    bool Allowed = false;
    bool Ticked = false;
    QVariant Designation;
};
TTPGState TPGState(const TEN13067Groups &AGroups, bool ATicked);

} // namespace EN13067Rules

// The record dialog's group list (the grid's data controller): records in
// the order they were added, shown sorted by subgroup, one focused record,
// and one record at a time in insert or edit state.
class TEN13067GroupController : public QObject
{
public:
    explicit TEN13067GroupController(QObject *AParent = nullptr);

    // The sorted view for the grid, with the columns "Modul", "WPS",
    // "Zákl. Mat." and "Skupina".
    QAbstractItemModel *DisplayModel() const;
    int RecordCount() const;
    TEN13067Groups Records() const;
    TEN13067Group Record(int ARecord) const;
    void Clear();
    void AddRecord(const TEN13067Group &AGroup);
    // The record shown at APosition, and the position of a record.
    int RecordAt(int APosition) const;
    int DisplayPosition(int ARecord) const;

    // The focused record, -1 when none.
    int FocusedRecord() const { return FFocused; }
    void SetFocusedRecord(int ARecord);

    // Editing one record: Append starts a new one (focused once posted),
    // Edit the focused one; Value / SetValue read and write the record
    // being edited (else the focused one) by column name ("MODUL", "WPS",
    // "ZAKLMAT", "SKUPINA", also with the prefix "tvExams"); an unknown
    // name raises "Sloupec %s neexistuje". Post stores it, Cancel drops
    // it, Delete removes the focused record.
    void Append();
    void Edit();
    bool Editing() const { return FEditing.has_value(); }
    QVariant Value(const QString &AColumn) const;
    void SetValue(const QString &AColumn, const QVariant &AValue);
    void Post();
    void Cancel();
    void Delete();

    // After a record was posted.
    std::function<void()> AfterPost;
    // After any change of the records or the focus.
    std::function<void()> OnChanged;

private:
    static int ColumnOf(const QString &AColumn);
    void Changed();
    static QVariant &Field(TEN13067Group &AGroup, int AColumn);
    static QVariant FieldValue(const TEN13067Group &AGroup, int AColumn);

    QStandardItemModel *FModel = nullptr;
    QSortFilterProxyModel *FSorted = nullptr;
    int FFocused = -1;
    std::optional<TEN13067Group> FEditing;
    int FEditedRecord = -1; // -1: a new record
};

class TFormEditEN13067OneGroup : public TFormModalDialog
{
    Q_OBJECT
public:
    explicit TFormEditEN13067OneGroup(QWidget *AParent = nullptr);

    // The record being edited in AController, and the exam's variants.
    void InitDialog(TEN13067GroupController &AController, bool AEWF581, bool ATPG92704);
    // "Uložit": validation with raising, the record stored and posted.
    void SaveGroup();
    // "Storno": the record's insert or edit is cancelled.
    void CancelGroup();

    QPointer<QLineEdit> cxteWPS;
    QPointer<TMLookupComboBox> cxlcbModul;
    QPointer<TMLookupComboBox> cxlcbZaklMat;
    QPointer<TMLookupComboBox> cxlcbSkupina;
    QPointer<QCheckBox> cxcbEWF581;
    QPointer<QCheckBox> cxcbTPG92704;

private:
    void ZaklMatChanged();

    TEN13067GroupController *FController = nullptr;
};

// Edits the record of AController that is in insert or edit state in the
// group dialog; true on "Uložit" (the record is posted), else the record's
// insert or edit is cancelled.
bool EditEN13067Group(TEN13067GroupController &AController, bool AEWF581, bool ATPG92704);
