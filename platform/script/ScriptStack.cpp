#include "platform/script/ScriptStack.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace ScriptStack::Internal {
constinit thread_local std::uintptr_t limit = 0;
} // namespace ScriptStack::Internal

namespace {

using ScriptStack::Internal::limit;

// The stack grows down on every platform the program runs on.
[[gnu::noinline]] std::uintptr_t Here()
{
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// The lowest address the interpreter may reach on a stack whose lowest
// address is `bottom`: a reserve above it, smaller on a small stack so that
// shallow scripts still run there.
std::uintptr_t LimitAbove(std::uintptr_t bottom, std::uintptr_t size)
{
    return bottom + std::min<std::uintptr_t>(ScriptStack::Reserve, size / 4);
}

// The limit on this thread's stack; 0 when its size is unknown.
std::uintptr_t StackLimit(std::uintptr_t here)
{
#if defined(__linux__)
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void *addr = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &addr, &size) == 0;
    pthread_attr_destroy(&attr);
    const auto bottom = reinterpret_cast<std::uintptr_t>(addr);
    // A stack the thread switched to (a coroutine's) is not the one reported.
    if (known && here > bottom && here - bottom <= size)
        return LimitAbove(bottom, size);
#else
    (void)here;
#endif
    return 0;
}

} // namespace

namespace ScriptStack {

Scope::Scope() : m_outermost(limit == 0)
{
    if (!m_outermost)
        return;
    const std::uintptr_t here = Here();
    // Asked once per thread: on the main thread the answer takes a file read.
    thread_local const std::uintptr_t threadLimit = StackLimit(here);
    if (threadLimit)
        limit = threadLimit;
    else
        limit = here > std::uintptr_t(DefaultBudget) ? here - DefaultBudget : 1;
}

Scope::~Scope()
{
    if (m_outermost)
        limit = 0;
}

} // namespace ScriptStack
