/*
 * Checks that the column exists before reading it, because Value may be asked only for reported
 * columns.
 */
#include "examrules/IMEDataRow.h"

#include "examrules/MEExamExceptions.h"

QVariant GetRowValue(const IMEDataRow &ARow, const QString &AName)
{
    if (!ARow.HasColumn(AName))
        throw EMEExamColumnError(QStringLiteral("Sloupec \"%1\" nebyl nalezen").arg(AName));
    return ARow.Value(AName);
}
