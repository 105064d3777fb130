#pragma once
// The rules of the EN exam-record dialogs of the four standards (EN 287 and
// EN ISO 9606, EN ISO 14732 and EN 1418, EN ISO 17660, EN ISO 13585 and
// EN 13133) as functions of the edited row: the row's values go in, the
// states of the dependent editors, the lists they offer and the values
// that follow come out. The dialogs only apply what these functions answer,
// so every rule is tested without a window.
//
// A disabled or hidden editor holds no value: the functions clear the
// row's value of every editor they disable or hide, and run their rules
// again until nothing changes (a cleared weld detail disables the backing,
// and so on).

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The state of the dependent editors after the rules, by field name.
struct TENRecordState
{
    // The row's values after the rules (cleared and defaulted values
    // included).
    QVariantMap Row;
    // Fields whose editor the rules enable or disable, show or hide;
    // fields not listed keep the state their dialog gives them.
    QHash<QString, bool> Enabled;
    QHash<QString, bool> Visible;
    // Fields whose lookup offers only these codes (and null); a value
    // outside them is cleared.
    QHash<QString, QStringList> Allowed;
    // The qualification-method radio group (EN ISO 14732 dialog): its
    // caption and items (code, text); no items: not bound to the row.
    QString GroupCaption;
    QList<QPair<QString, QString>> GroupItems;
    // The dialog's caption; empty: the base dialog's own.
    QString Caption;

    bool IsEnabled(const QString &AField) const { return Enabled.value(AField, true); }
    bool IsVisible(const QString &AField) const { return Visible.value(AField, true); }
    // Enabled and shown (a field the rules do not govern counts as both).
    bool IsActive(const QString &AField) const { return IsEnabled(AField) && IsVisible(AField); }
};

// Whether a field's editor is enabled and shown in the dialog (the save
// checks test only the editors that take part).
using TENFieldActive = std::function<bool(const QString &)>;

// The first failing required value: the field whose editor gets the focus
// and the message.
struct TENRecordFailure
{
    QString Field;
    QString Message;
};

// The date from which a new machine-welding exam is taken by EN ISO 14732
// only (the server's date decides).
QDate EN14732Since();

// ---------------------------------------------------------------------------
// EN 287 and EN ISO 9606 (kind 4)

// Standards offered: 1, 9606, 2, 3, 4, 5.
QList<int> EN287Codes();
// Check boxes that are null when the dialog opens become False.
QVariantMap EN287InitialValues(const QVariantMap &ARow);
TENRecordState EN287Rules(const QVariantMap &ARow);
// What a chosen WPS adds to the base dialog's copies: the standard implied
// by its first base material, the position, the second thickness (fillet
// welds only), the metal transfers, polarities and filler groups of its
// layers ("P_" columns) and the weld details.
QVariantMap EN287WPSValues(const QVariantMap &ADocument);
std::optional<TENRecordFailure> EN287Check(const QVariantMap &ARow, const TENFieldActive &AActive);

// ---------------------------------------------------------------------------
// EN ISO 14732 and EN 1418 (kind 5)

// Standards offered: 1418 and 14732 for an existing row; only 14732 for a
// new row from the cut-over on.
QList<int> EN1418Codes(bool ANewRow, const QDateTime &AServerNow);
// A new row: the standard in force on the server's date, the sensors and
// the pressure-equipment box unticked, the direct visual check ticked.
QVariantMap EN1418NewRowValues(const QDateTime &AServerNow);
// ANewRow chooses the caption ("Nová zkouška" or "Oprava zkoušky").
TENRecordState EN1418Rules(const QVariantMap &ARow, bool ANewRow);
QVariantMap EN1418WPSValues(const QVariantMap &ADocument, const QDateTime &AServerNow);
std::optional<TENRecordFailure> EN1418Check(const QVariantMap &ARow, const TENFieldActive &AActive);

// ---------------------------------------------------------------------------
// EN ISO 17660 (kind 8)

QList<int> EN17660Codes();
QVariantMap EN17660NewRowValues();
TENRecordState EN17660Rules(const QVariantMap &ARow);
QVariantMap EN17660WPSValues(const QVariantMap &ADocument);
std::optional<TENRecordFailure> EN17660Check(const QVariantMap &ARow, const TENFieldActive &AActive);

// ---------------------------------------------------------------------------
// EN ISO 13585 and EN 13133, brazing (kind 6)

// Standards offered: 13133 and 13585 for an existing row, only 13585 for
// a new one.
QList<int> EN13133Codes(bool ANewRow);
// A new row: EN ISO 13585, solder form "tyčinka", the pressure-equipment
// box unticked when null.
QVariantMap EN13133NewRowValues(const QVariantMap &ARow);
TENRecordState EN13133Rules(const QVariantMap &ARow);
// What a chosen BPS adds to the base dialog's copies (before the layer
// parameters).
QVariantMap EN13133BPSValues(const QVariantMap &ADocument);
std::optional<TENRecordFailure> EN13133Check(const QVariantMap &ARow, const TENFieldActive &AActive);
