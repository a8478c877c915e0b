// The engine's call log.
#include <deque>

#include "engine/EngineInternal.h"
#include "engine/RAzozodOz.h"

namespace engine {
namespace {

constexpr size_t kMaxCalls = 4096;
std::deque<EngineCall> gCalls;

}  // namespace

void detail::RecordCall(std::string_view name, std::string args) {
    // The log holds at most kMaxCalls entries; once it is full, each new call drops the oldest, so
    // the deque stays in call order.
    if (gCalls.size() >= kMaxCalls) gCalls.pop_front();
    gCalls.push_back(EngineCall{std::string(name), std::move(args)});
}

const std::deque<EngineCall>& CallLog() { return gCalls; }

void ClearCallLog() { gCalls.clear(); }

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    names.reserve(gCalls.size());
    // Names come out oldest first, as they sit in the log.
    for (const auto& c : gCalls) names.push_back(c.Name);
    return names;
}

}  // namespace engine
