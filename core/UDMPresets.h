#pragma once
// The presets module: the program's lookup lists kept in memory, so that
// the combo boxes and lookup columns of the data forms need not query the
// database each time. Three kinds of list: fixed code lists filled once at
// creation (from the code tables of the exam rules, or rows kept here),
// database lists registered with a select and loaded at login (and again
// when older than their refresh time, or when a caller forces it), and the
// cached list of state codes.

#include "core/UMPresetList.h"
#include "core/UMPresetsIntf.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class TDM1;
namespace db {
class Statement;
}

// One registered database list.
struct TMPresetRegistration
{
    QString ComponentName; // the list's name (unique)
    QString Description;   // Czech, used in messages
    QString SqlText;       // the select that fills the list
    int RefreshTime = 0;   // seconds after which the list counts as stale
    QDateTime LoadTime;    // last load; null: never
    bool IsValid = false;  // false until the first load
    bool AutoLoad = false; // loaded by OpenDatasets without forcing
    TMPresetList *List = nullptr;
};

class TDMPresets : public QObject, public IMPresets
{
public:
    // Seconds after which the database lists are loaded again.
    static constexpr int DefaultRefreshTime = 720;

    // The lists load through ADataModule's attachment; the module must
    // not outlive it (it leaves the data module when destroyed).
    explicit TDMPresets(TDM1 &ADataModule, QObject *AParent = nullptr);
    ~TDMPresets() override;
    TDMPresets(const TDMPresets &) = delete;
    TDMPresets &operator=(const TDMPresets &) = delete;

    // A list by its name ("dxmdStaty") or its data-source name ("dsStaty");
    // nullptr when there is none.
    TMPresetList *List(const QString &AName) const;
    // Loads a registered list when it is stale or ABForce; answers the
    // number of rows loaded (0 when nothing was loaded). A list that is not
    // registered raises "Dataset %s nebyl nalezen v seznamu předvoleb"; a
    // failing statement raises "Chyba při načítání předvolby: ..." and
    // leaves the list empty and not loaded.
    int OpenDataset(TMPresetList *AList, bool ABForce);
    // Loads every stale automatic list (every list with ABForce); answers
    // the total number of rows loaded. The first failing list raises.
    int OpenDatasets(bool ABForce) override;
    // The state codes (STAT of the states list, in its order), loading the
    // list when they are not known yet.
    const QStringList &Staty();
    // Empties the database lists and the state codes and marks them not
    // loaded: the data module's database is gone or another.
    void Reset() override;

    // The registered database lists, in their loading order.
    const std::vector<TMPresetRegistration> &Registry() const { return FRegistry; }
    // The description of the list being loaded; empty otherwise.
    const QString &CurrentDesc() const { return FCurrentDesc; }

    // The clock of the refresh times (the current time unless replaced).
    std::function<QDateTime()> Now;

protected:
    // A new list owned by the module.
    TMPresetList *CreateList(const QString &AName, const TMPresetFields &AFields = {});
    // Registers a database list; a name already registered raises "Dataset
    // %s již existuje v seznamu předvoleb" and registers nothing.
    void RegisterPreset(TMPresetList *AList, const QString &ASQL, int ARefreshTime, bool AAutoLoad,
                        const QString &ADescription);

private:
    void CreateFixedLists();
    void RegisterDatabaseLists();
    bool IsPresetStale(const TMPresetRegistration &APreset) const;
    TMPresetRegistration &LocatePreset(const TMPresetList *AList);
    int LoadPresetFromSQL(TMPresetList &AList, const QString &ASQL, const QString &ADescription);
    static int CopyQueryToMemData(db::Statement &AQuery, TMPresetList &AList);
    void FillStringList();
    void RefreshMainWindow();

    TDM1 &FDataModule;
    db::Transaction FTrPresets;
    std::vector<TMPresetList *> FLists;
    std::vector<TMPresetRegistration> FRegistry;
    QStringList FStaty;
    QString FCurrentDesc;
};

// The program's presets module, nullptr until it is created.
TDMPresets *DMPresets();
void SetDMPresets(TDMPresets *APresets);
