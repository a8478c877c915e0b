// Markup view texts from the server and data files: parse, measure and lay
// out arbitrary markup with the fixed test metrics. Nothing may crash, read
// out of bounds or hang; run-time errors (overflowing numbers, texts too long
// or too tall) are the expected failures.
//
// Input: the first two bytes choose the text width (1..512), whether the text
// is wrapped in a body block, the outline, and whether it is taken as a
// message document cut by the view's message lookups; the rest is the text.
#include <cstdint>
#include <memory>
#include <string>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "ui/richtext/CmdMarkupParser.h"
#include "ui/richtext/CmdSegmentLayout.h"
#include "ui/richtext/UI_clsCmdFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        engine::InstallGlyphBackend(std::make_shared<engine::FakeGlyphBackend>());
        return true;
    }();
    (void)installed;
    if (size < 2) return 0;
    const int16_t width = static_cast<int16_t>(1 + (data[0] | (data[1] & 1) << 8));
    std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (data[1] & 2) text = "<body size=12;font=宋体>" + text + "</body>";
    try {
        if (data[1] & 8) {
            UI_clsCmdFormat view;
            view.ShowMess(text, "1");
            view.ShowMessEx(text, "1");
            return 0;
        }
        CmdParseResult parsed;
        ParseCmdMarkup(text, width, 200, parsed);
        MeasureCmdSegments(parsed.Segments, (data[1] & 4) != 0);
        LayoutCmdSegments(parsed.Segments, 0, 0, width, 3);
    } catch (const RuntimeError&) {
    }
    return 0;
}
