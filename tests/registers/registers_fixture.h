#pragma once
// The registers' database tests: the main data module over a fresh
// embedded database with the full schema, logged in, with the presets
// module and its lists behind the lookup editors.

#include "core/CoreTestApp.h"
#include "core/UDMPresets.h"
#include "core/UMEditRepository.h"
#include "core/dm1_fixture.h"

class RegistersDBTest : public DM1Test
{
protected:
    void SetUp() override
    {
        EnsureWidgetApp();
        DM1Test::SetUp();
        SetDM1(DM.get());
        Presets = std::make_unique<TDMPresets>(*DM);
        DM->SetPresets(Presets.get());
        SetDMPresets(Presets.get());
        Login();
        Presets->OpenDatasets(true);
        TMEditRepository::SetListResolver(
            [this](const QString &AName) -> QAbstractItemModel * { return Presets->List(AName); });
    }

    void TearDown() override
    {
        TMEditRepository::SetListResolver({});
        SetDMPresets(nullptr);
        Presets.reset();
        DM.reset();
        SetDM1(nullptr);
        DM1Test::TearDown();
    }

    std::unique_ptr<TDMPresets> Presets;
};
