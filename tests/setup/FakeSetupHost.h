/*
 * Lets the setup library write its texts, progress and visibility into memory, where a test reads
 * them from Controls and Pumps. The host table holds plain function pointers made from lambdas
 * without captures, so each one finds its object through the context pointer. Two of these must
 * not overlap, because destroying either one clears the host.
 */
#pragma once
// An installer stand-in for the setup library's tests: each control is a
// text buffer with a visibility flag and a position; pumps are counted.
// Installed on creation, removed on destruction.

#include "setup/impl/UInstallerWriter.h"

#include <QMap>
#include <QString>

class TFakeSetupHost
{
public:
    struct TControl
    {
        QString Text;
        bool Visible = false;
        int Position = -1;
    };

    TFakeSetupHost()
    {
        FTable.Size = sizeof(SetupHostV1);
        FTable.Version = 1;
        FTable.Context = this;
        // Returns the full length even when the buffer is null or too small, so a caller can ask
        // for the size first. No terminating zero is written. An unknown window gets an empty
        // control on first use.
        FTable.GetText = [](void *c, SetupWindowId w, uint16_t *buffer, int32_t capacity) -> int32_t {
            const QString &text = Self(c)->Controls[w].Text;
            if (buffer)
                for (int32_t i = 0; i < capacity && i < text.size(); ++i)
                    buffer[i] = text.at(i).unicode();
            return static_cast<int32_t>(text.size());
        };
        FTable.InsertText = [](void *c, SetupWindowId w, int32_t position, const uint16_t *text, int32_t length) {
            Self(c)->Controls[w].Text.insert(position, QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length));
        };
        FTable.SetText = [](void *c, SetupWindowId w, const uint16_t *text, int32_t length) {
            Self(c)->Controls[w].Text = QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
        };
        FTable.SetProgress = [](void *c, SetupWindowId w, int32_t position) { Self(c)->Controls[w].Position = position; };
        FTable.Show = [](void *c, SetupWindowId w, int32_t visible) { Self(c)->Controls[w].Visible = visible != 0; };
        FTable.Pump = [](void *c) { ++Self(c)->Pumps; };
        SetSetupHost(&FTable);
    }
    ~TFakeSetupHost() { SetSetupHost(nullptr); }
    // The installed table holds this object's address, so a copy would point back to the original.
    TFakeSetupHost(const TFakeSetupHost &) = delete;
    TFakeSetupHost &operator=(const TFakeSetupHost &) = delete;

    QMap<SetupWindowId, TControl> Controls;
    int Pumps = 0;

private:
    static TFakeSetupHost *Self(void *AContext) { return static_cast<TFakeSetupHost *>(AContext); }
    SetupHostV1 FTable{};
};
