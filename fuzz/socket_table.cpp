// Socket tables of arbitrary bytes: whether an owner is found does not depend
// on which user the process runs as, and a source that is not an address or
// not a port finds none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/UdpSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    const auto asUser = platform::FindSourceOwner(table, "127.0.0.1", 7001, 1000);
    const auto asOther = platform::FindSourceOwner(table, "127.0.0.1", 7001, 2000);
    if (asUser.has_value() != asOther.has_value()) std::abort();
    if (platform::FindSourceOwner(table, "not an address", 7001, 1000)) std::abort();
    if (platform::FindSourceOwner(table, "127.0.0.1", 0, 1000)) std::abort();
    return 0;
}
