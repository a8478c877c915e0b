// Sections: window table | window indexes and reset | main window | layout files
#include "hall/windows/Mod_Form.h"

#include "base/Mod_Game.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "hall/windows/Mod_Function.h"
#include "platform/CodePage.h"
#include "platform/IniProfile.h"

// ---- window table -------------------------------------------------------------------------------

std::deque<FormInfo> FormTable(1);
// FormZOrder lists window indexes in the order they were allocated. FormCount is the highest index
// allocated, and MenuTable starts with its element 0.
std::vector<int16_t> FormZOrder;
int16_t FormCount = 0;
std::vector<std::shared_ptr<UI_clsMenu>> MenuTable{std::make_shared<UI_clsMenu>()};

namespace {

template <typename T>
void ResetArray(ControlArray<T>& array, bool bare) {
    // The new array holds only element 0: a fresh control when bare, otherwise an empty slot.
    ControlArray<T> fresh{bare ? std::make_shared<T>() : nullptr};
    array.swap(fresh);  // the old controls end here, after the array is whole again
}

}  // namespace

// Every control array goes back to element 0 alone holding a bare control, except ListViews, whose
// element 0 is empty.
void FormInfo::ClearControls() {
    ResetArray(Buttons, true);
    ResetArray(Labels, true);
    ResetArray(ListBoxs, true);
    ResetArray(Pictures, true);
    ResetArray(ProgressBars, true);
    ResetArray(ScrollBars, true);
    ResetArray(TextBoxs, true);
    ResetArray(ComboBoxs, true);
    ResetArray(CmdFormats, true);
    ResetArray(TreeViews, true);
    ResetArray(Louvers, true);
    ListViews.assign(1, nullptr);
    ResetArray(Animations, true);
    ResetArray(ToolTips, true);
    ResetArray(ListBoxExs, true);
    ResetArray(Sliders, true);
}

// An index of 0 or below allocates the next one, growing the table, e.g. FormCount 5 gives window
// 6 and a table of 7 entries. A positive index rebuilds that window, and one above FormCount or
// beyond the table is a subscript error.
void CreateFormInfo(const FormPictures& pictures, int16_t index) {
    int16_t form = index;
    if (index <= 0) {
        // Allocation stops with an overflow error once 32767 windows exist.
        if (FormCount == INT16_MAX) throw RuntimeError(kErrOverflow);
        form = static_cast<int16_t>(FormCount + 1);
        while (FormTable.size() <= static_cast<size_t>(form)) FormTable.emplace_back();
        FormCount = form;
        FormZOrder.push_back(form);
    } else if (index > FormCount || static_cast<size_t>(index) >= FormTable.size()) {
        throw RuntimeError(kErrSubscript);
    }
    FormInfo& info = FormTable[static_cast<size_t>(form)];
    // A rebuilt window keeps its form object, but Create runs on it again.
    if (!info.Form) info.Form = std::make_shared<UI_clsForm>();
    info.Form->Create(pictures[0], pictures[1], pictures[2], pictures[3], pictures[4], pictures[5], pictures[6],
                      pictures[7], pictures[8], static_cast<int32_t>(0xFFFF00FFu));
    // The shown position is marked as not yet shown.
    info.ShownLeft = kNotShown;
    info.ShownTop = kNotShown;
    info.Form->Active = true;
    // Any controls the window had are dropped, so the layout must add them again after this call.
    info.ClearControls();
}

// ---- window indexes and reset -------------------------------------------------------------------

int16_t FormIndexHall = 0, FormIndexExitQuery = 0, FormIndexShop = 0, FormIndexWarehouse = 0, FormIndexPrize = 0,
        FormIndexMsg = 0, FormIndexPiFu = 0, FormIndexReclaim = 0, FormIndexLoadDownQuery = 0,
        FormIndexLoadDownShow = 0, FormIndexLastGameQuery = 0, FormIndexBianKuangLeft = 0,
        FormIndexBianKuangTop = 0, FormIndexBianKuangRight = 0, FormIndexBianKuangBottom = 0,
        FormIndexChongzhi = 0, FormIndexDuihuan = 0;

std::function<platform::Window&()> MainWindowHook;

namespace {

// After a reset only element 0 remains and every index variable is 0 again, so each builder of
// Mod_CreateForm builds its window anew.
const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    FormTable.assign(1, FormInfo{});
    FormZOrder.clear();
    FormCount = 0;
    MenuTable.assign(1, std::make_shared<UI_clsMenu>());
    for (int16_t* i : {&FormIndexHall, &FormIndexExitQuery, &FormIndexShop, &FormIndexWarehouse, &FormIndexPrize,
                       &FormIndexMsg, &FormIndexPiFu, &FormIndexReclaim, &FormIndexLoadDownQuery,
                       &FormIndexLoadDownShow, &FormIndexLastGameQuery, &FormIndexBianKuangLeft,
                       &FormIndexBianKuangTop, &FormIndexBianKuangRight, &FormIndexBianKuangBottom,
                       &FormIndexChongzhi, &FormIndexDuihuan})
        *i = 0;
    MainWindowHook = nullptr;
    LoginFormIcon = nullptr;
});

}  // namespace

// ---- main window --------------------------------------------------------------------------------

platform::Window& MainWindow() {
    // Without a hook there is no main window, and the call raises error 91.
    if (!MainWindowHook) throw RuntimeError(kErrObjectNotSet, "Object variable or With block variable not set");
    return MainWindowHook();
}

// ---- layout files -------------------------------------------------------------------------------

std::string Base64Decode(std::string_view text) {
    // CR LF pairs go first; a CR or LF of no pair stays and is refused below.
    std::string src;
    src.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        src.push_back(text[i]);
    }
    // '=' maps to 64 to mark the padding. Any other character outside the alphabet gives -1, which
    // makes the whole decode return "".
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        if (c == '=') return 64;
        return -1;
    };
    std::string out;
    out.reserve(src.size() / 4 * 3 + 3);
    // Each group of four characters yields length - 1 bytes. For example, "TWE=" gives T=19, W=22,
    // E=4 and '=' at k=3, so length is 3 and two bytes come out: 19*4+1 = 77 and 6*16+1 = 97.
    for (size_t g = 0; g < src.size(); g += 4) {
        int v[4] = {0, 0, 0, 0};
        int length = 4;
        bool ended = false;
        for (int k = 0; k < 4; ++k) {
            if (ended) continue;  // the rest of a group after "=" is skipped
            // A short last group is filled out, e.g. "TWE" becomes "TWEA" with length 4, so three
            // bytes come out and the third is 0.
            const char c = g + k < src.size() ? src[g + k] : 'A';  // a short last group is filled with "A"
            const int x = value(c);
            if (x < 0) return {};
            if (x == 64) {
                length = k;
                ended = true;
                continue;
            }
            v[k] = x;
        }
        const char bytes[3] = {static_cast<char>(v[0] * 4 + (v[1] & 0x30) / 16),
                               static_cast<char>((v[1] & 0x0F) * 16 + (v[2] & 0x3C) / 4),
                               static_cast<char>((v[2] & 3) * 64 + v[3])};
        // A group whose '=' is in its first or second place adds nothing.
        if (length > 1) out.append(bytes, static_cast<size_t>(length - 1));
    }
    return out;
}

std::string Base64DecodeText(std::string_view text) {
    const std::string bytes = Base64Decode(text);
    // An empty decode stays empty; any other result is converted from GBK to UTF-8.
    return bytes.empty() ? std::string() : platform::GbkToUtf8(bytes);
}

std::string ReadBase64Text(const std::string& path) {
    std::string bytes, failure;
    // A failed read is only logged, and decoding still runs on whatever bytes holds.
    if (platform::ReadWholeFile(path, bytes, &failure) == platform::FileRead::kFailed)
        LogError(RuntimeError(kErrPathAccess, "cannot read " + path + ": " + failure), "ReadBase64Text", "Mod_Form");
    return Base64DecodeText(bytes);
}
