// The list controls' members return a status instead of raising: 0, or the
// number of the run-time error that ended them; what they did before stays.
#pragma once

#include <cstdint>
#include <exception>

#include "base/RuntimeError.h"

namespace member_status {

// Any other failure (a device call, memory) reads as the runtime's internal error.
constexpr int32_t kErrInternal = 51;

// Runs one member body: 0, or the error number that ended it.
template <typename Body>
int32_t Run(Body&& body) {
    try {
        body();
        return 0;
    } catch (const RuntimeError& e) {
        return e.Number();
    } catch (const std::exception&) {
        return kErrInternal;
    }
}

// A getter's value, with its status written where the caller asked for it;
// the value type's default when a run-time error ended it.
template <typename T, typename Body>
T Value(int32_t* status, Body&& body) {
    try {
        T v = body();
        if (status) *status = 0;
        return v;
    } catch (const RuntimeError& e) {
        if (status) *status = e.Number();
        return T{};
    }
}

// A count or index held in 16 bits; beyond them the runtime's overflow.
inline int16_t To16(int64_t v) {
    if (v < -32768 || v > 32767) throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(v);
}

}  // namespace member_status
