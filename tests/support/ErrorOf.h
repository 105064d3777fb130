#pragma once
// The message of the error a call raises, for tests that compare it.

#include "core/base/Exception.h"

#include <QString>

#include <functional>

namespace testsupport {

// The message of the E that AFn raises; empty when it raises none (any
// other error goes on to the test).
template <typename E = Exception>
QString ErrorOf(const std::function<void()> &AFn)
{
    try {
        AFn();
    } catch (const E &e) {
        return e.Message();
    }
    return QString();
}

} // namespace testsupport
