#pragma once
// Keeps the compiler and the interpreter off the end of the thread's stack
// (internal). The outermost compile or run on a thread sets how deep they
// may go: all of the thread's stack but a reserve (a quarter of a stack
// smaller than 2 MiB), or a fixed budget where the stack's size is unknown.
// A script run from inside a host callback shares the budget of the run
// that called the host.

#include <cstdint>

namespace ScriptStack {

// What stays unused below the deepest point the interpreter checks: the
// frames between two checks (at most the nesting limit's worth of
// expression nodes), a host callback and the throwing of an error.
constexpr long Reserve = 512 * 1024;
// How much may be used when the stack's size is unknown.
constexpr long DefaultBudget = 1024 * 1024;

// Marks a compile or run on this thread while it lives.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    bool m_outermost;
};

namespace Internal {
// The lowest address the interpreter may reach on this thread; 0 outside
// any scope. The library is linked into programs, not loaded later, so the
// cheaper access to thread-local storage applies.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::uintptr_t limit;
} // namespace Internal

// Whether going deeper would leave less than the reserve (false outside any
// scope). Inline: the interpreter asks at every call.
inline bool Exhausted()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < Internal::limit;
}

} // namespace ScriptStack
