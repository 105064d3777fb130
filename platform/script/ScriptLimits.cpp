/*
 * Sets the limits on string length and item count, and raises the runtime errors that report them,
 * quoting the limit in force at that moment.
 */
#include "platform/script/ScriptLimits.h"

#include "platform/script/ScriptErrors.h"

namespace {
// Beyond this a count of characters would overflow where it is multiplied.
constexpr qint64 Largest = qint64(1) << 40;
} // namespace

namespace ScriptLimits {

void SetMaxStringLength(qint64 characters)
{
    // Out-of-range values are clamped, not refused: -5 becomes 0. Relaxed order suffices for a
    // lone number that publishes no other data.
    Internal::maxStringLength.store(qBound<qint64>(0, characters, Largest), std::memory_order_relaxed);
}

void SetMaxItems(qint64 items)
{
    Internal::maxItems.store(qBound<qint64>(0, items, Largest), std::memory_order_relaxed);
}

void Internal::StringTooLong()
{
    throw EScriptRuntimeError(QStringLiteral("Řetězec by byl delší než povolených %1 znaků").arg(MaxStringLength()));
}

void Internal::TooManyItems()
{
    throw EScriptRuntimeError(QStringLiteral("Pole nebo seznam by měl více než povolených %1 položek").arg(MaxItems()));
}

} // namespace ScriptLimits
