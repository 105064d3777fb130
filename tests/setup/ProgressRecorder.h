#pragma once
// A progress sink that keeps every report, for the setup library's tests.

#include "dbadmin/UMDBUtilsIntf.h"

#include <QList>

struct TRecordedReport
{
    TMDBProgressKind Kind;
    QVariant Data;
    QString Msg;
};

class TProgressRecorder : public IMDBProgress
{
public:
    bool IsAborted() override { return false; }
    bool ShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override
    {
        Reports.append({AKind, AData, AMsg});
        return Answer;
    }
    // How often a percentage report carried AValue.
    int PercentCount(int AValue) const
    {
        int count = 0;
        for (const TRecordedReport &r : Reports)
            count += r.Kind == pkProgress && r.Data.toInt() == AValue ? 1 : 0;
        return count;
    }
    // The stage numbers of the message reports in order.
    QList<int> Stages() const
    {
        QList<int> stages;
        for (const TRecordedReport &r : Reports)
            if (r.Kind == pkMsg)
                stages << r.Data.toInt();
        return stages;
    }

    QList<TRecordedReport> Reports;
    bool Answer = true;
};
