#pragma once
// The presets module (lookup lists kept in memory) as the main data module
// uses it: the lists are opened at every login. Until the presets module
// exists the data module holds TMPresetsNotBuilt, which has no lists.

class IMPresets
{
public:
    virtual ~IMPresets() = default;
    // Loads the lists that are due (all of them with ABForce); answers the
    // number of rows loaded. A failing list raises.
    virtual int OpenDatasets(bool ABForce) = 0;
};

class TMPresetsNotBuilt : public IMPresets
{
public:
    int OpenDatasets(bool ABForce) override
    {
        (void)ABForce;
        return 0;
    }
};
