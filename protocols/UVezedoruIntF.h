#pragma once
// What every node of an exam window's protocol tree answers: its kind,
// caption, hint, icon, the rules of the actions on it and the parameters it
// gives a printout. The tree, the action rules and the printing ask only
// this interface, so that each exam standard changes the look and the rules
// of its tree by overriding a few operations of one class (TProtocol).

#include "core/UDMPrintReport.h"
#include "core/base/METypes.h"

#include <QDateTime>
#include <QString>

enum TNodeType { ntYear, ntProtocol };

class IProtocol
{
public:
    virtual ~IProtocol() = default;

    virtual bool CompareData(const IProtocol &AData) const = 0;
    virtual QString GetCaption() const = 0;
    virtual bool GetCanDelete() const = 0;
    virtual bool GetCanEdit() const = 0;
    virtual bool GetCanPrint() const = 0;
    virtual bool GetClosed() const = 0;
    virtual TCustomer GetCustomer() const = 0;
    virtual TReportParams GetCustomerReportParams() const = 0;
    virtual QDateTime GetDate() const = 0;
    virtual QString GetHint() const = 0;
    virtual int GetImageIndex() const = 0;
    virtual TNodeType GetNodeType() const = 0;
    virtual int GetProtocolNumber() const = 0;
    virtual TReportParams GetProtocolReportParams() const = 0;
    virtual int GetRecordCount() const = 0;
    virtual int GetYear() const = 0;
};

// The base of the program's objects that answer interfaces. Nothing counts
// references: whoever holds the object owns it (a tree item its protocol).
class TVezedoruInterfacedObject
{
public:
    virtual ~TVezedoruInterfacedObject() = default;
};
