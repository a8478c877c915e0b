// Shared inner pieces of the engine stand-in (not for callers of the engine).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/DataFilePath.h"

namespace engine::detail {

void RecordCall(std::string_view name, std::string args);

inline std::string ArgText(std::string_view s) { return std::string(s); }
inline std::string ArgText(const char* s) { return std::string(s); }
inline std::string ArgText(const std::string& s) { return s; }
template <typename T>
std::string ArgText(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    } else {
        return std::to_string(v);
    }
}

// Records a call with its arguments joined by "," (an empty text keeps its place).
template <typename... Args>
void Record(std::string_view name, const Args&... args) {
    std::string text;
    bool first = true;
    ((text += (first ? "" : ","), text += ArgText(args), first = false), ...);
    RecordCall(name, std::move(text));
}

// Parts of JE_EndEngine kept with their own state.
void ResetFonts();
void CloseSound();

}  // namespace engine::detail
