#pragma once
// Transactions on one attachment, or one transaction over several
// attachments (committed in two phases by the engine).

#include "platform/db/Attachment.h"

#include <QList>

namespace db {

struct TransactionOptions
{
    enum class Isolation { ReadCommitted, Snapshot, SnapshotTableStability };
    Isolation IsolationLevel = Isolation::ReadCommitted;
    bool Wait = true;
    bool ReadOnly = false;
    int LockTimeout = -1; // seconds when waiting; -1 waits for ever

    static TransactionOptions ReadOnlyCommitted()
    {
        TransactionOptions o;
        o.ReadOnly = true;
        return o;
    }
};

class Transaction
{
public:
    explicit Transaction(Attachment &attachment, TransactionOptions options = {});
    Transaction(const QList<Attachment *> &attachments, TransactionOptions options = {});
    // An active transaction is rolled back, never committed.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void Start();
    void Commit();
    void Rollback();
    void CommitRetaining();
    void RollbackRetaining();
    // Starts the transaction when it is not active; answers whether it did.
    bool EnsureStarted();

    bool Active() const { return m_handle != 0; }
    isc_tr_handle *Handle() { return &m_handle; }
    Attachment &FirstAttachment() const { return *m_attachments.first(); }
    const QList<Attachment *> &Attachments() const { return m_attachments; }
    const TransactionOptions &Options() const { return m_options; }
    void SetOptions(const TransactionOptions &options) { m_options = options; }

private:
    friend class Attachment; // forgets itself in transactions that outlive it
    QByteArray BuildTpb() const;
    void CheckActive() const;

    QList<Attachment *> m_attachments;
    TransactionOptions m_options;
    isc_tr_handle m_handle = 0;
};

// Starts the transaction when it is not yet active and rolls back what it
// started unless Commit() was called. A guard over a transaction that was
// already running leaves it to its owner.
class TransactionGuard
{
public:
    explicit TransactionGuard(Transaction &transaction) : m_transaction(transaction), m_owns(transaction.EnsureStarted()) {}
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    void Commit();

private:
    Transaction &m_transaction;
    bool m_owns;
    bool m_done = false;
};

// A savepoint in a running transaction: work done after it is undone unless
// Release() was called, so a failed step leaves the transaction as it was
// before the step and the caller can go on or try again.
class Savepoint
{
public:
    Savepoint(Attachment &attachment, Transaction &transaction);
    // Rolls back to the savepoint unless released; a rollback that fails
    // (a lost connection) is left to the transaction's owner.
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;
    // Keeps the work done since the savepoint.
    void Release();

private:
    Attachment &m_attachment;
    Transaction &m_transaction;
    QString m_name;
    bool m_released = false;
};

} // namespace db
