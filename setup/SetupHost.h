#pragma once
// The callback table through which the setup library writes into the
// installer's window: a multi-line memo, a label and a progress bar,
// each named by the installer's own id (0 = no such control). The
// installer fills the table and hands it to the library; every call comes
// on the installer's thread. Texts are UTF-16 without a terminator.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t SetupWindowId;

typedef struct SetupHostV1
{
    uint32_t Size;    // sizeof(SetupHostV1)
    uint32_t Version; // 1
    void *Context;    // passed back to every call
    // Copies at most ACapacity characters of the control's text into
    // ABuffer (which may be null) and answers the text's whole length.
    int32_t (*GetText)(void *AContext, SetupWindowId AWindow, uint16_t *ABuffer, int32_t ACapacity);
    // Inserts AText at the character position APosition.
    void (*InsertText)(void *AContext, SetupWindowId AWindow, int32_t APosition, const uint16_t *AText, int32_t ALength);
    // Replaces the control's text.
    void (*SetText)(void *AContext, SetupWindowId AWindow, const uint16_t *AText, int32_t ALength);
    // Sets the progress bar's position in the range 0..100.
    void (*SetProgress)(void *AContext, SetupWindowId AWindow, int32_t APosition);
    // Shows (non-zero) or hides the control.
    void (*Show)(void *AContext, SetupWindowId AWindow, int32_t AVisible);
    // Lets the installer handle what waits in its queue (painting, input)
    // and come back.
    void (*Pump)(void *AContext);
} SetupHostV1;

#ifdef __cplusplus
}
#endif
