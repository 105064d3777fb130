#pragma once
// The national body's data module: the program's one door to the national
// body's database server. It connects with the program's login, checks the
// role and the account, checks a customer's PIN and copies welders, their
// exams and periodic safety-exam protocols from the server into the local
// database.
//
// One instance is shared by every window: GetDMANB/FreeDMANB (core's
// UMDMANBIntf.h, registered by RegisterDMANB at start-up) count its uses and
// the last one disconnects and frees it. Every operation runs in one
// transaction of its own over the server and the local database, committed
// in two phases at its end; a list import commits each welder.

#include "core/base/METypes.h"
#include "core/base/UMDBVersionUtils.h"
#include "dbadmin/UMDBUtilsIntf.h"
#include "platform/db/Statement.h"

#include <QVariant>

#include <memory>

class TDM1;
class TWendlorRegistry;
class TMEWeldersPersonData;
struct TMERCRec;

// True when the module exists and its server database is connected.
bool IsDMANBConnected();
// Makes GetDMANB/FreeDMANB create and free this module (at start-up).
void RegisterDMANB();

// The SHA-256 digest of the text's UTF-8 bytes as 64 upper-case hex digits:
// the only form in which a customer's PIN leaves the program.
QString SHA256Hex(const QString &AText);
// Copies the current row of ASrc into the parameters of ATarget named
// APrefix + column name (columns without such a parameter are skipped);
// answers the number of parameters set.
int AssignRowToParams(const db::Statement &ASrc, db::Statement &ATarget, const QString &APrefix = QStringLiteral("P_"));

class TDMANB
{
public:
    TDMANB(TDM1 &ADM1, TWendlorRegistry &ARegistry);
    // Disconnects (logging out on the server); never raises.
    ~TDMANB();
    TDMANB(const TDMANB &) = delete;
    TDMANB &operator=(const TDMANB &) = delete;

    // Connects and checks (role, account, database version), prepares the
    // statements and logs in on the server. All or nothing: any failure
    // closes the server database again and raises.
    void ConnectANB();
    // Logs out on the server and closes it; only when connected.
    void DisconnectANB();
    bool ISANBDatabaseConnected() const;

    // Uses of the shared instance.
    int UseRefCount() const { return FUseRefCount; }
    int IncUseRefCount() { return ++FUseRefCount; }
    int DecUseRefCount() { return FUseRefCount = FUseRefCount > 0 ? FUseRefCount - 1 : 0; }

    static QString GetANBUserName() { return QStringLiteral("TARU"); }
    static QString GetANBRoleName() { return QStringLiteral("RL_TARU"); }
    QString GetANBServerName() const;
    // "<server>:<database>"; the database is the alias OABILLGVFR unless
    // the settings name another.
    QString GetANBDatabaseName() const;
    static QString GetANBOsobniSelect(bool AWithPhoto);
    static TMDBVersion GetMinTARUDBVersion() { return TMDBVersion(); }
    bool CheckMinDBVersion(bool ARaise);

    // Asks the PIN (InputPIN, 5 digits), checks it and answers it.
    QString CheckPIN(const TCustomer &ACustomer);
    // The server's check of the customer's PIN; its error when refused.
    void CheckPIN(const TCustomer &ACustomer, const QString &APIN);

    // Imports every welder of the list by his old ID (sorted, duplicates
    // removed first), each in a transaction of its own; every item gets
    // its new ID, import flag and log. Answers the number imported;
    // iErrors those that failed or were not found.
    int GetWelderIDsFromANB(TMEWeldersPersonData &AIDsList, int &iErrors);
    bool GetOneWelderFromANB(qint64 AWelderID);
    // One welder by ID: his national ID; when the server does not know him
    // the ID itself when below 0, else 0. A local ID missing locally raises
    // "ID svářeče %d v databázi neexistuje".
    qint64 ImportWelderByID(qint64 AWelderID);
    // One welder by birth number: his national ID, or -1.
    qint64 ImportWelderByRC(const TMERCRec &ARC);
    // Every local welder of ASQL (ACountSQL gives CNT; both with AParams):
    // answers the number updated from AStartCount, ANotFound those the
    // server does not know.
    int ImportWeldersOfSQL(const QString &ASQL, const QString &ACountSQL, const QVariantMap &AParams, bool AShowProgress,
                           int AStartCount, int &ANotFound, int ACommitInterval);
    // The customer's periodic safety-exam protocols above AFromProtocol
    // with their welders and exams; answers the number of protocols. An
    // empty APIN is asked and handed back.
    qint64 ImportSafetyProtocols(const TCustomer &ACustomer, QString &APIN, qint64 AFromProtocol, qint64 &AWelderCount,
                                 qint64 &AExamCount);
    // Every welder the server connects with the technologist.
    qint64 ImportTechnologistWelders(const TCustomer &ACustomer, QString &APIN);

    // The options dialog over the module's exam-kind flags and date limit.
    bool SelectImportOptions(bool AWithDate);

    bool MoveD705Zakladni() const { return FMoveD705Zakladni; }
    void SetMoveD705Zakladni(bool AValue) { FMoveD705Zakladni = AValue; }
    bool MoveD705Zaskoleni() const { return FMoveD705Zaskoleni; }
    void SetMoveD705Zaskoleni(bool AValue) { FMoveD705Zaskoleni = AValue; }
    bool MoveD710() const { return FMoveD710; }
    void SetMoveD710(bool AValue) { FMoveD710 = AValue; }
    bool MoveDEN() const { return FMoveDEN; }
    void SetMoveDEN(bool AValue) { FMoveDEN = AValue; }
    bool MoveDTNZ() const { return FMoveDTNZ; }
    void SetMoveDTNZ(bool AValue) { FMoveDTNZ = AValue; }
    const QVariant &DateFrom() const { return FDateFrom; }
    void SetDateFrom(const QVariant &AValue) { FDateFrom = AValue; }
    qint64 LastNewIDSvarece() const { return FLastNewIDSvarece; }

    // Where progress goes; nullptr: the main window.
    IMDBProgress *FBDBProgress() const { return FFBDBProgress; }
    void SetFBDBProgress(IMDBProgress *AValue) { FFBDBProgress = AValue; }

    // The server attachment, and the transaction over it and the local
    // database in which every operation runs (started and committed by the
    // operation; nullptr while disconnected).
    db::Attachment &ANBDatabase() { return FDbANB; }
    db::Transaction *ANBTransaction() const { return FTrANB.get(); }
    // The digest of the customer's PIN in PINHASH of the running
    // transaction: set before the first read or write of a TARU_ table.
    void SetPINHash(const QString &APIN);

private:
    class TOperation;
    friend class TOperation;

    void ClosePrepared();
    void CloseANB();
    void Prepare();
    void LogOnServer(int AKod, const QString &APopis);
    // An empty APIN is asked and handed back; then it is checked.
    void AskOrCheckPIN(const TCustomer &ACustomer, QString &APIN);
    // The welders (IDSVARECE, DATUMNAR, DATUMNAR1) of a server select, in
    // the running transaction.
    void LoadServerWelders(TMEWeldersPersonData &AList, const QString &ASQL, const QVariantMap &AParams);

    qint64 ImportWelderOfLocalRow(qint64 AIDSvarece, const QVariant &ADatumNar, const QVariant &ADatumNar1);
    // Runs the server welder query; true with its first row ready.
    bool FindServerWelder(const QVariant &AID, const QVariant &ADatumNar, const QVariant &ADatumNar1);
    // Imports the server welder row ready in the query, with his exams.
    qint64 ImportFoundWelder();
    void ImportSelectedExams(qint64 AIDSvarece);
    int ImportExams(db::Statement &AServer, db::Statement &ALocal, qint64 AIDSvarece);
    bool DoProgress(TMDBProgressKind AKind, const QVariant &AValue, const QString &AMsg);
    void CheckCancel(bool AGoOn);
    // The progress sink of one run: FFBDBProgress, else a new simple
    // progress window while the run lasts.
    class TRunProgress;

    TDM1 &FDM1;
    TWendlorRegistry &FRegistry;
    db::Attachment FDbANB;
    std::unique_ptr<db::Transaction> FTrANB;

    std::unique_ptr<db::Statement> FQueryANBOsobni;
    std::unique_ptr<db::Statement> FQueryANBD705Zakladni, FQueryANBD705Zaskoleni, FQueryANBD710, FQueryANBDEN,
        FQueryANBDTNZ;
    std::unique_ptr<db::Statement> FQueryOsobni;
    std::unique_ptr<db::Statement> FSpImportOsobni, FSpImportD705Zakladni, FSpImportD705Zaskoleni, FSpImportD710,
        FSpImportDEN, FSpImportDTNZ;
    std::unique_ptr<db::Statement> FSpANBNovaUdalost, FSpANBCheckPIN, FSetPINHash;

    int FUseRefCount = 0;
    QVariant FDateFrom;
    qint64 FLastNewIDSvarece = 0;
    bool FMoveD705Zakladni = true;
    bool FMoveD705Zaskoleni = true;
    bool FMoveD710 = true;
    bool FMoveDEN = true;
    bool FMoveDTNZ = true;
    IMDBProgress *FFBDBProgress = nullptr;
};
