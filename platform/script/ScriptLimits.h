#pragma once
// Limits that keep a script from bringing the program down: how deep its
// statements and expressions may nest, and how large a value it may build.
// The nesting depth is fixed; the sizes are process-wide settings a host
// may change (best once, at start-up). Host callbacks that build large
// strings or lists check them the same way the built-ins do.

#include <QtGlobal>

#include <atomic>

namespace ScriptLimits {

// Statements and expressions nest at most this deep: every statement inside
// another, every parenthesis, operand, argument and index is one level.
// Deeper text is a compile error.
constexpr int MaxNesting = 200;

constexpr qint64 DefaultMaxStringLength = 64 * 1024 * 1024; // characters
constexpr qint64 DefaultMaxItems = 4 * 1024 * 1024;         // array elements, list lines

namespace Internal {
// The settings (inline: every concatenation asks).
inline std::atomic<qint64> maxStringLength{DefaultMaxStringLength};
inline std::atomic<qint64> maxItems{DefaultMaxItems};
[[noreturn]] void StringTooLong();
[[noreturn]] void TooManyItems();
} // namespace Internal

// The longest string a script may build (also the longest script text).
// The setters take 0 to 2^40.
inline qint64 MaxStringLength()
{
    return Internal::maxStringLength.load(std::memory_order_relaxed);
}
void SetMaxStringLength(qint64 characters);
// The most elements of an array or lines of a string list a script may build.
inline qint64 MaxItems()
{
    return Internal::maxItems.load(std::memory_order_relaxed);
}
void SetMaxItems(qint64 items);

// Raise EScriptRuntimeError when a string of `length` characters, or an
// array or list of `count` items, would be larger than allowed.
inline void CheckStringLength(qint64 length)
{
    if (length > MaxStringLength())
        Internal::StringTooLong();
}
inline void CheckItemCount(qint64 count)
{
    if (count > MaxItems())
        Internal::TooManyItems();
}

} // namespace ScriptLimits
