// Speech-bubble talks from outside (chat texts): the run split with emoticon
// keys and channel headers, the row layout, the bubble picture and drawing
// over arbitrary talks. No input may crash, hang or let an exception other
// than the bubble's own 16-bit overflow out, and every piece must lie in a
// row of the layout.
//
// Input: byte 0 chooses the wrapping width (0..255), byte 1 the bubble's left
// and top (0..255); the rest is the talk in code page 936.
#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "platform/CodePage.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modResTables.h"
#include "ui/richtext/UI_clsSpeak.h"
#include "FuzzToolkit.h"

namespace {

engine::FiBitmap SolidBitmap(int w, int h) {
    engine::FiBitmap bmp(FreeImage_Allocate(w, h, 32, 0, 0, 0));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(bmp.Get(), y));
        for (int x = 0; x < w; ++x) row[x] = 0xFF336699u;
    }
    return bmp;
}

FaceInfo Face(const std::string& key, int16_t w, int16_t h, int16_t frames) {
    FaceInfo f;
    f.Key = key;
    f.SpriteWidth = w;
    f.SpriteHeight = h;
    f.TextWidth = static_cast<int16_t>(w * frames);
    f.TextHeight = h;
    f.Frames = frames;
    f.Speed = 10;
    return f;
}

engine::FiBitmap panel, tail;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartOffscreenToolkit(32);
    engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
    SpeakFaceTable.assign(1, FaceInfo{});
    SpeakFaceTable.push_back(Face("/a", 6, 12, 2));
    SpeakFaceTable.push_back(Face("/ab", 40, 4, 1));
    SpeakFaceTable.push_back(Face("", 3, 3, 1));
    SpeakFaceTable.push_back(Face("/z", 3, 3, 0));
    panel = SolidBitmap(30, 30);
    tail = SolidBitmap(6, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string talk = platform::GbkToUtf8(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

    UI_clsSpeak bubble;
    bubble.CreateEx(panel.Get(), tail.Get(), 1);
    bubble.OriginalWidth(data[0]);
    bubble.Left(data[1]);
    bubble.Top(data[1]);
    try {
        bubble.Talk(talk);
    } catch (const RuntimeError& e) {
        if (e.Number() != kErrOverflow) std::abort();
        return 0;
    }
    int16_t lastRow = 0;
    for (const SpeakRun& r : bubble.Runs()) {
        if (r.Row < 1 || r.Row < lastRow) std::abort();
        lastRow = r.Row;
    }
    bubble.Render(false);
    bubble.Render(true);
    bubble.Delete();
    return 0;
}
