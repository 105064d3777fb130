#pragma once
// EN ISO 17672 filler metals (solders) such as Al105: the table of known
// designations, the group prefix of a designation and the check used for
// EN ISO 13585 brazing.

#include "examrules/UMECodeList.h"

#include <QString>
#include <QVariant>

class TENSolderRec
{
public:
    TENSolderRec() = default;
    // The text of the value trimmed, with every blank removed (Ag 134 gives
    // Ag134); Null gives the empty designation.
    static TENSolderRec FromVariant(const QVariant &AValue);
    // Null for the empty designation.
    QVariant ToVariant() const;
    const QString &Value() const { return FValue; }

    // The known designations (symbol, description) in table order and, when
    // asked, one row with Null values.
    static TMECodeList AddSoldersToDataset(bool AAddEndNullRecord);
    // The group prefix of a designation as the table spells it (cup279
    // gives CuP), or the trimmed text itself when it has none.
    static QString GetSolderGroup(const QString &ASolder);
    // True for a designation that begins with a known prefix and has more
    // than four characters; otherwise AError says why.
    static bool ValidateForISO13585(const QString &AValue, QString &AError);

private:
    QString FValue;
};
