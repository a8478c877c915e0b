// Text box text over arbitrary input: server text (code page 936) set into a
// single-line or multi-line box with emoticon keys and link markup, read
// back, edited by keys, pasted and dragged over; chat messages added to a
// chat view; and emoticon descriptions read from a file. Nothing may crash,
// read out of bounds, put the caret outside the cells, leave a single-line
// link's cells out of step with its length, put a multi-line cell on a row
// above its predecessor's, or leave a message pointing at pieces that are
// not its own.
//
// Input: the first byte chooses the mode. Mode 0: the rest is the box's text;
// modes 1 and 3: into a text with links and an emoticon in a single-line
// (1) or multi-line (3) box, the rest is typed, pasted and pressed, each
// byte pair a key, a character or a pointer frame;
// mode 2: the rest is an emoticon description file;
// mode 4: the rest is chat messages separated by byte 0, each led by its
// channel byte, with filters, resizes and clicks between them.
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
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/core/UI_clsInit.h"
#include "ui/textbox/UI_clsTextBox.h"

namespace {

std::string g_path;
std::shared_ptr<platform::FakeClipboard> g_clipboard;
TexturePtr g_sheet;

void RemoveTempFile() {
    if (!g_path.empty()) unlink(g_path.c_str());
}

void MakeBox(UI_clsTextBox& box, int16_t style = 1) {
    box.Create("", "", "", "", 0, 10, style, 60, style == 1 ? 24 : 36, false, "", "宋体");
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

// Cells of a multi-line box stand on rows that never go back.
void CheckRows(const UI_clsTextBox& box) {
    const auto& c = box.Cells();
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i].Row < c[i - 1].Row) std::abort();
    if (box.CursorPosMulti() < 0 || box.CursorPosMulti() >= static_cast<int>(c.size())) std::abort();
}

// Each message's pieces lie within the pieces, after the previous message's.
void CheckMessages(const UI_clsTextBox& box) {
    const auto& m = box.ChatMessages();
    const int pieces = static_cast<int>(box.ChatCells().size()) - 1;
    int last = 0;
    for (size_t k = 1; k < m.size(); ++k) {
        if (m[k].FirstCell == 0 && m[k].LastCell == 0) continue;
        if (m[k].FirstCell != last + 1 || m[k].LastCell < m[k].FirstCell || m[k].LastCell > pieces) std::abort();
        last = m[k].LastCell;
    }
    if (m.size() > 502) std::abort();
}

// Keys, characters, selections, paste, copy and cut, and pointer frames.
void Edit(UI_clsTextBox& box, const std::string& rest) {
    box.text("a\x1E" "2\x1C" "link\x1F/1b\x1E" "0\x1C" "x\x1C" "y\x1C" "zz\x1F");
    for (size_t i = 0; i + 1 < rest.size(); i += 2) {
        const uint8_t op = static_cast<uint8_t>(rest[i]), arg = static_cast<uint8_t>(rest[i + 1]);
        switch (op % 7) {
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
            case 6: box.MouseIn(static_cast<int8_t>(arg & 0xF0) - 8, (arg & 0x0F) * 4 - 8, op & 0x10, op & 0x20); break;
        }
        // Typing over a multi-line selection leaves the links it cut into as
        // they were, so only single-line links are held to their length. A
        // multi-line CursorPos is a column, which SelLength sets alone.
        if (box.Style() == 1) {
            if (box.CursorPos() < 0 || box.CursorPos() >= static_cast<int>(box.Cells().size())) std::abort();
            CheckLinks(box);
        } else {
            CheckRows(box);
            box.text();
        }
    }
    box.Render();
}

// Messages, each led by its channel byte; between them filters, width and
// position changes, clicks and text lets.
void Chat(UI_clsTextBox& box, const std::string& rest) {
    box.MaxLine = 4;
    size_t start = 0;
    int n = 0;
    while (start < rest.size()) {
        size_t end = rest.find('\0', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) {
            const uint8_t head = static_cast<uint8_t>(rest[start]);
            std::string text = platform::GbkToUtf8(rest.substr(start + 1, end - start - 1));
            int32_t link = 0;
            box.TypeRoll = static_cast<uint8_t>(1 + (head & 1));
            switch (++n % 6) {
                case 0: box.FilterShow({0, static_cast<int16_t>(head % 70)}, 0); break;
                case 1: box.Width(static_cast<float>(10 + head % 90)); break;
                case 2: box.Left(static_cast<float>(head % 7)); break;
                case 3: box.MouseIn(head % 60, head % 36, true, false); break;
                case 4: box.ScrollBar().Value(static_cast<int16_t>(head % 5)); break;
                case 5: box.text(text); break;
            }
            box.AddText(text, 0, static_cast<int16_t>(head), false, link, 0, (head & 2) != 0);
            box.IsMouseDownLink(head % 60, head % 36, true);
            CheckMessages(box);
        }
        start = end + 1;
    }
    box.Render();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    UIRenderFlag = -1;  // pointer frames act only while the toolkit draws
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
    const uint8_t mode = data[0] % 5;
    MakeBox(box, mode == 3 ? 2 : mode == 4 ? 3 : 1);
    // Run-time errors (an emoticon naming a missing resource, more cells than
    // 16-bit indexes hold) are the box's error status, not failures here.
    try {
    switch (mode) {
        case 0: {
            box.text(platform::GbkToUtf8(rest));
            CheckLinks(box);
            box.GetTextFaceNum(box.text());
            box.Render();
            break;
        }
        case 1:
        case 3:
            Edit(box, rest);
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
        case 4:
            Chat(box, rest);
            break;
    }
    } catch (const RuntimeError&) {
    }
    return 0;
}
