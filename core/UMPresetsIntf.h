#pragma once
// The presets module (lookup lists kept in memory) as the main data module
// uses it: the lists are opened at every login and dropped whenever the
// database behind the data module goes away or changes.

class IMPresets
{
public:
    virtual ~IMPresets() = default;
    // Loads the lists that are due (all of them with ABForce); answers the
    // number of rows loaded. A failing list raises.
    virtual int OpenDatasets(bool ABForce) = 0;
    // Forgets everything read from the database (logout, another database,
    // a restored one), so that no list of another database survives.
    virtual void Reset() {}
};
