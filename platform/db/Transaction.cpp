/*
 * Runs Firebird transactions through the client API, with one handle that also tells whether the
 * transaction is active: zero means not started or already ended. Attachments are registered at
 * construction, but the engine is first called in Start, which sends the same parameter block for
 * every database. On top of this sit two scope objects: the guard ends only a transaction it
 * started itself, and the savepoint undoes a single step by running SQL inside the transaction.
 */
#include "platform/db/Transaction.h"

#include "platform/db/FbError.h"
#include "platform/db/ParamBuffer.h"
#include "platform/db/Statement.h"

#include <atomic>

#include <vector>

namespace db {

namespace {

// One database of a multi-database start: its handle and parameter block.
struct TransactionElement
{
    // isc_start_multiple reads an array of exactly this layout, so the order and types of the
    // fields must stay.
    isc_db_handle *Database;
    int TpbLength;
    const char *Tpb;
};

} // namespace

Transaction::Transaction(Attachment &attachment, TransactionOptions options)
    : m_attachments{&attachment}, m_options(options)
{
    attachment.AddTransaction(this);
}

Transaction::Transaction(const QList<Attachment *> &attachments, TransactionOptions options)
    : m_attachments(attachments), m_options(options)
{
    // Checked before registering anywhere, since a constructor that throws gets no destructor call
    // to undo a registration.
    if (m_attachments.isEmpty())
        throw EFbError(QStringLiteral("Transakce nemá žádnou databázi"));
    for (Attachment *attachment : m_attachments)
        attachment->AddTransaction(this);
}

Transaction::~Transaction()
{
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_handle);
        m_handle = 0;
    }
    for (Attachment *attachment : m_attachments)
        attachment->RemoveTransaction(this);
}

QByteArray Transaction::BuildTpb() const
{
    ParamBuffer tpb;
    tpb.AddTag(isc_tpb_version3);
    tpb.AddTag(m_options.ReadOnly ? isc_tpb_read : isc_tpb_write);
    switch (m_options.IsolationLevel) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb.AddTag(isc_tpb_read_committed).AddTag(isc_tpb_rec_version);
        break;
    case TransactionOptions::Isolation::Snapshot:
        tpb.AddTag(isc_tpb_concurrency);
        break;
    case TransactionOptions::Isolation::SnapshotTableStability:
        tpb.AddTag(isc_tpb_consistency);
        break;
    }
    tpb.AddTag(m_options.Wait ? isc_tpb_wait : isc_tpb_nowait);
    // With Wait on, a LockTimeout of 10 adds a timeout of 10 after the wait tag; -1 or 0, or Wait
    // off, sends no timeout.
    if (m_options.Wait && m_options.LockTimeout > 0)
        tpb.AddInt(isc_tpb_lock_timeout, static_cast<quint32>(m_options.LockTimeout), true);
    return tpb.Data();
}

void Transaction::Start()
{
    if (m_handle)
        throw EFbError(QStringLiteral("Transakce již běží"));
    // The elements below hold raw pointers into this buffer, so it must live until
    // isc_start_multiple returns.
    const QByteArray tpb = BuildTpb();
    std::vector<TransactionElement> teb(static_cast<size_t>(m_attachments.size()));
    for (int i = 0; i < m_attachments.size(); ++i) {
        if (!m_attachments[i]->IsConnected())
            throw EFbError(QStringLiteral("Databáze není připojena"));
        teb[static_cast<size_t>(i)].Database = m_attachments[i]->Handle();
        teb[static_cast<size_t>(i)].TpbLength = static_cast<int>(tpb.size());
        teb[static_cast<size_t>(i)].Tpb = tpb.constData();
    }
    ISC_STATUS_ARRAY status;
    isc_start_multiple(status, &m_handle, static_cast<short>(teb.size()), teb.data());
    CheckStatus(status);
}

bool Transaction::EnsureStarted()
{
    if (m_handle)
        return false;
    Start();
    return true;
}

void Transaction::CheckActive() const
{
    if (!m_handle)
        throw EFbError(QStringLiteral("Transakce není aktivní"));
}

void Transaction::Commit()
{
    CheckActive();
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_handle);
    CheckStatus(status);
    // Skipped when CheckStatus raises: the handle then stays set, so the guard or the destructor
    // can still roll back.
    m_handle = 0;
}

void Transaction::Rollback()
{
    CheckActive();
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    // A status vector reports an error as 1 followed by a nonzero code. The outcome is saved so
    // that the handle can be cleared before raising; otherwise the destructor would roll back a
    // second time.
    const bool failed = status[0] == 1 && status[1] != 0;
    // A transaction whose connection is gone cannot be rolled back; it is
    // over either way.
    m_handle = 0;
    if (failed)
        CheckStatus(status);
}

void Transaction::CommitRetaining()
{
    CheckActive();
    ISC_STATUS_ARRAY status;
    // The retaining calls keep the transaction open under its handle, so it is not cleared here.
    isc_commit_retaining(status, &m_handle);
    CheckStatus(status);
}

void Transaction::RollbackRetaining()
{
    CheckActive();
    ISC_STATUS_ARRAY status;
    isc_rollback_retaining(status, &m_handle);
    CheckStatus(status);
}

TransactionGuard::~TransactionGuard()
{
    if (m_owns && !m_done && m_transaction.Active()) {
        try {
            m_transaction.Rollback();
        } catch (...) {
            // Nothing more can be done for a transaction that cannot roll back.
        }
    }
}

void TransactionGuard::Commit()
{
    if (m_owns && !m_done)
        m_transaction.Commit();
    // For a guard that joined a running transaction this is the only effect. For an owner, a
    // commit that raises skips it, and the destructor rolls back.
    m_done = true;
}

Savepoint::Savepoint(Attachment &attachment, Transaction &transaction)
    : m_attachment(attachment), m_transaction(transaction)
{
    // A name of its own, so that savepoints of nested steps do not replace
    // each other.
    static std::atomic<quint64> counter {0};
    m_name = QStringLiteral("SP_STEP_%1").arg(++counter);
    Statement::ExecuteSql(m_attachment, &m_transaction, QStringLiteral("SAVEPOINT %1").arg(m_name));
}

Savepoint::~Savepoint()
{
    if (m_released || !m_transaction.Active())
        return;
    try {
        Statement::ExecuteSql(m_attachment, &m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(m_name));
        // ROLLBACK TO undoes the work but keeps the savepoint itself, so it is released
        // separately.
        Statement::ExecuteSql(m_attachment, &m_transaction, QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(m_name));
    } catch (const EFbError &) {
    }
}

void Savepoint::Release()
{
    Statement::ExecuteSql(m_attachment, &m_transaction, QStringLiteral("RELEASE SAVEPOINT %1 ONLY").arg(m_name));
    // Set last, so a release that raises still leaves the rollback to the destructor.
    m_released = true;
}

} // namespace db
