// Text box text over arbitrary input: server text (code page 936) set into a
// single-line box with emoticon keys and link markup, read back, edited by
// keys and pasted; and emoticon descriptions read from a file. Nothing may
// crash, read out of bounds, put the caret outside the cells or leave a
// link's cells out of step with its length.
//
// Input: the first byte chooses the mode. Mode 0: the rest is the box's text;
// mode 1: into a text with links and an emoticon, the rest is typed and
// pasted, each byte pair a key or a character;
// mode 2: the rest is an emoticon description file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "platform/Clipboard.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/UI_clsTextBox.h"

namespace {

std::string g_path;
std::shared_ptr<platform::FakeClipboard> g_clipboard;
TexturePtr g_sheet;

void RemoveTempFile() {
    if (!g_path.empty()) unlink(g_path.c_str());
}

void MakeBox(UI_clsTextBox& box) {
    box.Create("", "", "", "", 0, 10, 1, 60, 24, false, "", "宋体");
    box.LoadSpriteTexture("/1", g_sheet, 8, 8, 16, 8, 2, 100, 0);
    box.LoadSpriteTexture("/12", g_sheet, 8, 30, 16, 30, 0, 100, 0);
    box.setFocus(true);
}

// Every link is a run of LinkLength cells with one key, started once.
void CheckLinks(const UI_clsTextBox& box) {
    const auto& c = box.Cells();
    for (size_t i = 1; i < c.size(); ++i) {
        if (!c[i].IsLink) continue;
        if (!c[i].IsLinkStart || c[i].LinkLength < 1 || i + c[i].LinkLength > c.size()) std::abort();
        for (size_t j = i + 1; j < i + c[i].LinkLength; ++j)
            if (!c[j].IsLink || c[j].IsLinkStart || c[j].LinkKey != c[i].LinkKey) std::abort();
        i += c[i].LinkLength - 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UIDevice = Direct3DDevice8::CreateOffscreen(16, 16);
    char name[] = "/tmp/fuzz_textbox_text_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0 || !UIDevice) std::abort();
    close(fd);
    g_path = name;
    std::atexit(RemoveTempFile);
    engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
    g_clipboard = std::make_shared<platform::FakeClipboard>();
    platform::Clipboard::Install(g_clipboard);
    g_sheet = D3DXCreateTexture(UIDevice, 16, 30, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    UI_clsTextBox box;
    MakeBox(box);
    // Run-time errors (an emoticon naming a missing resource, more cells than
    // 16-bit indexes hold) are the box's error status, not failures here.
    try {
    switch (data[0] % 3) {
        case 0: {
            box.text(platform::GbkToUtf8(rest));
            CheckLinks(box);
            box.GetTextFaceNum(box.text());
            box.Render();
            break;
        }
        case 1:
            box.text("a\x1E" "2\x1C" "link\x1F/1b\x1E" "0\x1C" "x\x1C" "y\x1C" "zz\x1F");
            for (size_t i = 0; i + 1 < rest.size(); i += 2) {
                const uint8_t op = static_cast<uint8_t>(rest[i]), arg = static_cast<uint8_t>(rest[i + 1]);
                switch (op % 6) {
                    case 0: box.KeyPressChange(static_cast<int16_t>((op << 8) | arg)); break;
                    case 1: box.KeyPressChange(arg); break;
                    case 2: box.KeyDownChange(static_cast<int16_t>(arg % 4 == 0 ? 37 : arg % 4 == 1 ? 39 : arg % 4 == 2 ? 8 : 46), 0); break;
                    case 3:
                        box.SelStart(static_cast<int16_t>(arg % 16));
                        box.SelLength(static_cast<int16_t>(arg / 16));
                        break;
                    case 4:
                        g_clipboard->Text = platform::GbkToUtf8(rest.substr(i, arg % 8));
                        box.KeyDownChange(86, 2);
                        break;
                    case 5: box.KeyDownChange(static_cast<int16_t>(arg % 2 ? 'C' : 'X'), 2); break;
                }
                if (box.CursorPos() < 0 || box.CursorPos() >= static_cast<int>(box.Cells().size())) std::abort();
                CheckLinks(box);
            }
            box.Render();
            break;
        case 2: {
            std::FILE* f = std::fopen(g_path.c_str(), "wb");
            if (!f) std::abort();
            std::fwrite(rest.data(), 1, rest.size(), f);
            std::fclose(f);
            try {
                box.LoadKeyWordRes(g_path, 1);
                box.LoadKeyWordRes(g_path, 2);
            } catch (const RuntimeError&) {
            }
            box.text("/a/b/c");
            box.Render();
            break;
        }
    }
    } catch (const RuntimeError&) {
    }
    return 0;
}
