#pragma once
// The program's central rules for every dataset: who and when wrote a row
// (ZAPSAL, ZAPSALDNE), CURRENT_USER defaults, the delete confirmation and
// readable key-violation messages. The main data module installs one as
// the default datasets container.

#include "platform/db/DataSet.h"

#include <QString>

#include <functional>

class TDM1DataSetsContainer : public db::DataSetsContainer
{
public:
    // The login name stamped into the rows and CURRENT_USER defaults.
    std::function<QString()> UserName;
    // Called when a write fails because the connection is gone.
    std::function<void()> OnConnectionLost;

    // Before post: fills ZAPSAL and ZAPSALDNE when they are null; before
    // delete: asks "Opravdu chcete odstranit záznam?" and aborts silently
    // on No. Datasets with their own before-post or before-delete handler
    // are left to it.
    void DataSetEventOccurred(db::DataSet &ADataSet, db::DataSetEvent AEvent) override;
    // A field whose default is CURRENT_USER gets the login name.
    bool ApplyDefaultValue(db::DataSet &ADataSet, int AField) override;
    // Unique and primary key violations get a Czech message; a lost
    // connection logs out. The error is raised afterwards in every case.
    void DatabaseError(db::DataSet &ADataSet, db::EFbError &AError) override;

    // The message of a key violation: the violated constraint's name and the
    // server's text.
    static QString KeyViolationMessage(const QString &AServerMessage);
    // Whether AMessage is such a message (it explains the error already).
    static bool IsKeyViolationMessage(const QString &AMessage);

private:
    QString CurrentUserName() const;
};
