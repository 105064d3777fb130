#pragma once
// What the header dialogs of the course protocols (trained workers, basic
// courses) take from earlier protocols: the most frequent names of the
// board members, and the title, hours (and the authorisation scope) that
// go with a course designation.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Attachment;
class Transaction;
} // namespace db

// The ACount most frequent non-empty values of AColumn in ATable, the most
// frequent first. Table and column are the caller's own names (checked:
// letters, digits and underscores only).
QStringList TopProposals(db::Attachment &ADatabase, db::Transaction *ATransaction, const QString &ATable,
                         const QString &AColumn, int ACount = 10);

// Where a designation's presets come from: the preset table, else the
// latest protocol of the protocol table with that designation; with
// WithOpravneni also the authorisation scope (OPRAVNENI) of the latest
// protocol with it.
struct TDesignationPresetKind
{
    QString PresetTable;
    QString ProtocolTable;
    bool WithOpravneni = false;
};

// The presets of AZkouska (NAZEV, HODINTEORIE, HODINPRAXE and, with
// WithOpravneni, OPRAVNENI); false when neither table knows the
// designation (AValues is then left empty).
bool DesignationPresets(db::Attachment &ADatabase, db::Transaction *ATransaction, const TDesignationPresetKind &AKind,
                        const QString &AZkouska, QVariantMap &AValues);
