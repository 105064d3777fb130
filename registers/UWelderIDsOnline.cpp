/*
 * Wraps each server operation in a scope object that takes the data module and releases it in its
 * destructor, also when Abort or an error leaves the routine. The bulk routines first settle the
 * import options, then hand a statement or a list to the module; the single-welder ones go
 * straight to it. TAllKindsScope changes options that outlive the call and therefore puts the old
 * ones back.
 */
#include "registers/UWelderIDsOnline.h"

#include "core/UMDMANBIntf.h"
#include "core/base/Exception.h"
#include "examrules/UMEWelderPersonData.h"
#include "registers/UDMANB.h"

#include <QDateTime>

#include <array>

namespace {

// One use of the connected module while the scope runs.
class TDMANBUse
{
public:
    // GetDMANB and FreeDMANB must stay paired, which is why copying is forbidden: a copy would
    // free the same use twice.
    TDMANBUse() : FModule(GetDMANB(true)) {}
    ~TDMANBUse() { FreeDMANB(); }
    TDMANBUse(const TDMANBUse &) = delete;
    TDMANBUse &operator=(const TDMANBUse &) = delete;
    TDMANB &operator*() const { return *FModule; }
    TDMANB *operator->() const { return FModule; }

private:
    TDMANB *FModule;
};

} // namespace

TMAllWeldersSQL AllWeldersSQL(bool AWithLimit)
{
    // Both statements share one filter, so the count matches the rows selected.
    const QString filter =
        AWithLimit ? QStringLiteral("where AKTUALIZACEANB is null or AKTUALIZACEANB < :P_DATEFROM") : QString();
    return {QStringLiteral("select * from OSOBNI ") + filter, QStringLiteral("select count(*) as CNT from OSOBNI ") + filter};
}

int UpdateAllWelderIDsOnline(int &ANotFound)
{
    ANotFound = 0;
    TDMANBUse module;
    if (!module->SelectImportOptions(true))
        Abort();
    const QVariant limit = module->DateFrom();
    const TMAllWeldersSQL sql = AllWeldersSQL(!limit.isNull());
    QVariantMap params;
    // The parameter is added only when the filter names it. The limit is midnight, so with 5 March
    // a welder updated at 23:59 on 4 March is selected and one updated on 5 March is not.
    if (!limit.isNull())
        params.insert(QStringLiteral("P_DATEFROM"), QDateTime(limit.toDate(), QTime(0, 0)));
    return module->ImportWeldersOfSQL(sql.Select, sql.Count, params, true, 0, ANotFound, 100);
}

namespace {

// Every exam kind and no date limit while the scope runs; the module's
// earlier choice is restored afterwards.
class TAllKindsScope
{
public:
    explicit TAllKindsScope(TDMANB &AModule)
        : FModule(AModule), FSaved{AModule.MoveD705Zakladni(), AModule.MoveD705Zaskoleni(), AModule.MoveD710(),
                                   AModule.MoveDEN(), AModule.MoveDTNZ()},
          FDateFrom(AModule.DateFrom())
    {
        Set({true, true, true, true, true});
        FModule.SetDateFrom(QVariant());
    }
    ~TAllKindsScope()
    {
        Set(FSaved);
        FModule.SetDateFrom(FDateFrom);
    }
    TAllKindsScope(const TAllKindsScope &) = delete;
    TAllKindsScope &operator=(const TAllKindsScope &) = delete;

private:
    void Set(const std::array<bool, 5> &AKinds)
    {
        // The order here must be the one in which the constructor fills FSaved, otherwise the
        // kinds come back swapped.
        FModule.SetMoveD705Zakladni(AKinds[0]);
        FModule.SetMoveD705Zaskoleni(AKinds[1]);
        FModule.SetMoveD710(AKinds[2]);
        FModule.SetMoveDEN(AKinds[3]);
        FModule.SetMoveDTNZ(AKinds[4]);
    }

    TDMANB &FModule;
    std::array<bool, 5> FSaved;
    QVariant FDateFrom;
};

} // namespace

int AssignWelderIDsOnline(TMEWeldersPersonData &AList, int &AErrors, TMOnlineImportKinds AKinds)
{
    AErrors = 0;
    if (AList.Count() == 0)
        return 0;
    TDMANBUse module;
    if (AKinds == TMOnlineImportKinds::AllKinds) {
        // Destroyed before module, so the kinds are restored while the module is still held.
        const TAllKindsScope kinds(*module);
        return module->GetWelderIDsFromANB(AList, AErrors);
    }
    if (!module->SelectImportOptions(false))
        Abort();
    return module->GetWelderIDsFromANB(AList, AErrors);
}

qint64 UpdateWelderOnlineByID(qint64 AWelderID)
{
    TDMANBUse module;
    return module->ImportWelderByID(AWelderID);
}

qint64 FindWelderOnlineByRC(const TMERCRec &ARC)
{
    TDMANBUse module;
    return module->ImportWelderByRC(ARC);
}
