// Markup view: parse, measure and lay out texts of 1 K to 32 K characters
// (paragraphs with colour, link, size tags, pictures and line breaks) with
// the fixed test metrics. Items are characters, so a flat time per item
// means linear work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/Text.h"
#include "engine/RAzozodOz.h"
#include "ui/richtext/CmdMarkupParser.h"
#include "ui/richtext/CmdSegmentLayout.h"

namespace {

std::string Markup(size_t chars) {
    const std::string paragraph =
        "<p size=12;font=宋体>Goods <color=(255,200,0)>gold</color> and <a=item:42>a link</a> with "
        "<size=14>bigger text</size><img=k;width=20;height=20></img> and more words to wrap<en>next line "
        "我的中文字符也在这里</p>";
    std::string out;
    while (static_cast<size_t>(text::Len(out)) < chars) out += paragraph;
    return out;
}

void ParseAndLayout(benchmark::State& state) {
    engine::ScopedGlyphBackend glyphs(std::make_shared<engine::FakeGlyphBackend>());
    const std::string text = Markup(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CmdParseResult parsed;
        ParseCmdMarkup(text, 300, 200, parsed);
        MeasureCmdSegments(parsed.Segments, false);
        benchmark::DoNotOptimize(LayoutCmdSegments(parsed.Segments, 0, 0, 300, 3));
    }
    state.SetItemsProcessed(state.iterations() * text::Len(text));
}
BENCHMARK(ParseAndLayout)->RangeMultiplier(2)->Range(1 << 10, 32000);

}  // namespace
