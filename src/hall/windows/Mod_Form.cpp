#include "hall/windows/Mod_Form.h"

#include "hall/windows/Mod_Function.h"

#include <fstream>
#include <sstream>

#include "base/ProgramState.h"
#include "base/RuntimeError.h"

std::vector<FormInfo> FormTable(1);
std::vector<int16_t> FormZOrder;
int16_t FormCount = 0;
std::vector<std::shared_ptr<UI_clsMenu>> MenuTable{std::make_shared<UI_clsMenu>()};

int16_t FormIndexHall = 0, FormIndexExitQuery = 0, FormIndexShop = 0, FormIndexWarehouse = 0, FormIndexPrize = 0,
        FormIndexMsg = 0, FormIndexPiFu = 0, FormIndexReclaim = 0, FormIndexLoadDownQuery = 0,
        FormIndexBianKuangLeft = 0, FormIndexBianKuangTop = 0, FormIndexBianKuangRight = 0,
        FormIndexBianKuangBottom = 0;

std::function<platform::Window&()> MainWindowHook;

namespace {

const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    FormTable.assign(1, FormInfo{});
    FormZOrder.clear();
    FormCount = 0;
    MenuTable.assign(1, std::make_shared<UI_clsMenu>());
    for (int16_t* i : {&FormIndexHall, &FormIndexExitQuery, &FormIndexShop, &FormIndexWarehouse, &FormIndexPrize,
                       &FormIndexMsg, &FormIndexPiFu, &FormIndexReclaim, &FormIndexLoadDownQuery,
                       &FormIndexBianKuangLeft, &FormIndexBianKuangTop, &FormIndexBianKuangRight,
                       &FormIndexBianKuangBottom})
        *i = 0;
    MainWindowHook = nullptr;
    LoginFormIcon = nullptr;
});

}  // namespace

platform::Window& MainWindow() {
    if (!MainWindowHook) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
    return MainWindowHook();
}

std::string ReadBase64Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = ss.str();
    auto value = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : src) {
        if (c == '=') break;
        const int v = value(c);
        if (v < 0) continue;  // line breaks and blanks
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

void DispatchUIEvents(int32_t&, int32_t&) {}
