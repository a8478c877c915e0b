// Expandable-list markup and line fitting over arbitrary item texts, with the
// operations that rework the blocks afterwards. Nothing may crash, read
// outside a table or loop.
//
// Input: byte 0 picks the Style (0..3), byte 1 the text area's width; the
// rest is lines (code page 936 text). Each line's first byte picks what is
// done with the rest: add a root, add a child of the last root, insert at the
// front, rewrite a link, hide or delete, open or close a group, or a frame of
// Render at a pointer taken from the text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/RAzozodOz.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/lists/UI_clsListBoxEx.h"

namespace {

void SetUpToolkit() {
    static bool done = false;
    if (done) return;
    done = true;
    UIDevice = Direct3DDevice8::CreateOffscreen(64, 64);
    UID3DX = std::make_shared<D3DX8>();
    UISprite = UID3DX->CreateSprite(UIDevice);
    UIRenderFlag = -1;
    UIScaleX = UIScaleY = 1;
    engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    SetUpToolkit();
    UI_clsListBoxEx list;
    list.Create(nullptr, nullptr, nullptr, nullptr);
    list.Style(static_cast<int16_t>(data[0] % 4));
    list.Width(data[1]);
    list.Height(60);
    list.fontSize(12);
    list.Visible = true;

    std::vector<std::string> lines(1);
    for (size_t i = 2; i < size && lines.size() <= 64; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    std::string root = "r";
    int n = 0;
    for (const std::string& raw : lines) {
        if (raw.empty()) continue;
        const std::string text = platform::GbkToUtf8(raw.substr(1));
        const std::string key = "k" + std::to_string(n++);
        switch (static_cast<uint8_t>(raw[0]) % 8) {
            case 0:
                list.AddItem(text, "", key, static_cast<int16_t>(raw.size() % 9), static_cast<int32_t>(raw.size() % 3));
                root = key;
                break;
            case 1: list.AddItem(text, root, key, 0, 0); break;
            case 2: list.InsertItem(text, key, root, 8, 0, "", raw.size() % 2 == 0); break;
            case 3: list.SetLink(root, text, "x", text); break;
            case 4: list.HideItem(root); break;
            case 5: list.DeleteItem(root); break;
            case 6: list.ItemExpanded(root, raw.size() % 2 == 0); break;
            default: {
                const int32_t x = raw.size() > 1 ? static_cast<uint8_t>(raw[1]) : 0;
                const int32_t y = raw.size() > 2 ? static_cast<uint8_t>(raw[2]) : 0;
                list.Render(x, y, raw.size() % 2 == 0, raw.size() % 3 == 0, false);
                list.CheckRect(static_cast<int16_t>(x), static_cast<int16_t>(y));
                break;
            }
        }
    }
    list.ShowAllItem();
    list.ShrinkAllItem();
    list.ExpandedAllItem();
    list.Clear();
    list.Render(10, 10, true, false, false);
    return 0;
}
