/*
 * Checks the progress helpers and the optional reference counting of TMDBInterfacedObject. The
 * sink overrides only the protected hooks and records what reaches them, so its lists show what
 * the base class made of each ShowProgress call.
 */
#include "dbadmin/UMDBUtilsIntf.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

struct TReport
{
    TMDBProgressKind Kind;
    // Kept as a QVariant because the data may be a number or, for pkSetCanAbort, a bool.
    QVariant Data;
    QString Msg;
    bool operator==(const TReport &o) const { return Kind == o.Kind && Data == o.Data && Msg == o.Msg; }
};

class TRecordingSink : public TMDBProgressSink
{
public:
    QList<TReport> Reports;
    bool Aborted = false;
    bool CanCancel = false;

    bool IsAborted() override { return Aborted; }

protected:
    void DoShowProgress(TMDBProgressKind AKind, const QVariant &AData, const QString &AMsg) override
    {
        Reports.append({AKind, AData, AMsg});
    }
    bool CanAbort() override { return CanCancel; }
};

class TCounted : public TMDBInterfacedObject
{
public:
    TCounted(bool AUseRefCount, bool *ADestroyed) : TMDBInterfacedObject(AUseRefCount), FDestroyed(ADestroyed) {}
    ~TCounted() override { *FDestroyed = true; }

private:
    // Points to a flag of the test, since a destroyed object can no longer be asked.
    bool *FDestroyed;
};

// Not a base of TCounted, so querying for it must fail.
class IOther
{
public:
    virtual ~IOther() = default;
};

} // namespace

TEST(MDBProgressTest, WithoutSink)
{
    // Covers the kinds from first to last and relies on their values being consecutive.
    for (int k = pkMsg; k <= pkSetCanAbort; ++k)
        EXPECT_TRUE(MDBDoShowProgress(nullptr, TMDBProgressKind(k), 0, QString())) << k;
    EXPECT_FALSE(MDBGetCanAbort(nullptr));
    MDBSetCanAbort(nullptr, true); // does nothing, must not crash
}

TEST(MDBProgressTest, MsgProgressIsMsgThenProgress)
{
    TRecordingSink combined, separate;
    combined.ShowProgress(pkMsgProgress, 42, QStringLiteral("Záloha"));
    separate.ShowProgress(pkMsg, 42, QStringLiteral("Záloha"));
    separate.ShowProgress(pkProgress, 42, QStringLiteral("Záloha"));
    // The combined kind never reaches the hook itself: it arrives as two reports with the same
    // data and text.
    EXPECT_EQ(combined.Reports, separate.Reports);
    ASSERT_EQ(combined.Reports.size(), 2);
    EXPECT_EQ(combined.Reports[0].Kind, pkMsg);
}

TEST(MDBProgressTest, CanAbortAnswersCapabilityNotCancelState)
{
    TRecordingSink sink;
    // Both are set at once to show that the first query reads CanCancel and the second Aborted.
    sink.CanCancel = true;
    sink.Aborted = true;
    EXPECT_TRUE(MDBGetCanAbort(&sink));
    EXPECT_FALSE(MDBDoShowProgress(&sink, pkMsg, 0, QStringLiteral("x")));
    sink.CanCancel = false;
    sink.Aborted = false;
    EXPECT_FALSE(MDBGetCanAbort(&sink));
    EXPECT_TRUE(MDBDoShowProgress(&sink, pkProgress, 10, QString()));
    MDBSetCanAbort(&sink, true);
    // The request travels to the sink as an ordinary report whose data is the new value.
    EXPECT_EQ(sink.Reports.last(), (TReport{pkSetCanAbort, true, QString()}));
}

TEST(MDBInterfacedObjectTest, WithoutRefCountingSurvivesReleases)
{
    bool destroyed = false;
    auto *o = new TCounted(false, &destroyed);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(o->AddRef(), -1);
        EXPECT_EQ(o->Release(), -1);
    }
    // One release more than there were references still does no harm; the owner deletes the object
    // itself.
    EXPECT_EQ(o->Release(), -1);
    EXPECT_FALSE(destroyed);
    delete o;
    EXPECT_TRUE(destroyed);
}

TEST(MDBInterfacedObjectTest, WithRefCountingDestroyedAtZero)
{
    bool destroyed = false;
    auto *o = new TCounted(true, &destroyed);
    // The count starts at 0, so the creator holds no reference until AddRef.
    EXPECT_EQ(o->RefCount(), 0);
    EXPECT_EQ(o->AddRef(), 1);
    EXPECT_EQ(o->QueryInterface<TMDBInterfacedObject>(), o);
    // A successful query adds a reference for its caller, who must release it. The failed one
    // below adds none, as the next release gives 1.
    EXPECT_EQ(o->RefCount(), 2);
    EXPECT_EQ(o->QueryInterface<IOther>(), nullptr);
    EXPECT_EQ(o->Release(), 1);
    EXPECT_FALSE(destroyed);
    // The object deletes itself here, so o must not be used afterwards.
    EXPECT_EQ(o->Release(), 0);
    EXPECT_TRUE(destroyed);
}
