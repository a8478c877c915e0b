// Text label: a caption in a small inline markup, laid out into runs of
// coloured, sized text and inline pictures. Each text run is rendered once per
// layout into its own texture; a frame only draws those textures.
//
// Caption markup (tags match with regard to case):
//   <n>                 line break
//   <c:a,r,g,b>..</c>   colour span      <f:name>..</f>  font span
//   <s:size>..</s>      size span        <img:N>         picture N of ResTextures
//   <l:arg>..</l>       link, inside a span only
// A "<" that starts none of these is ordinary text. A span shows only the
// content of the last opening tag met in it, with the attributes of every tag
// met before (so '<c:..><s:20>x</s></c>' is one run).
//
// A layout that fails (a bad size, colour or picture number, a span whose
// last tag is never closed) ends there: the error is logged, the runs built
// so far stay and are drawn.
//
// Sections: records | UI_clsLabel: state and input | how it looks | how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFreeType.h"

// ---- records --------------------------------------------------------------------------------

// One laid-out run: a piece of text in one font, size and colour, a picture, or a link mark.
struct LabelRun {
    int32_t X = 0, Y = 0;            // relative to the label's corner
    int32_t Width = 0, Height = 0;   // texture or picture size
    int16_t StartPos = 0, EndPos = 0;  // caption characters the run came from (1-based)
    int32_t Color = 0;
    std::string Text;
    std::string FontName;
    int16_t FontSize = 0;
    int32_t ImageIndex = 0;  // picture runs: the ResTextures entry (1 or more is drawn)
    bool IsLink = false;
    TexturePtr Texture;       // text runs only
    int16_t LineIndex = 0;    // from 0
    std::vector<TextCell> Chars;  // per character from element 1 (element 0 unused)
};

// What MouseIn reports.
enum LabelMouse : int32_t {
    kLabelOutside = 0,
    kLabelOver = 1,
    kLabelClick = 3,
    kLabelDoubleClick = 4,
};

// ---- UI_clsLabel --------------------------------------------------------------------------------

class UI_clsLabel {
public:
    UI_clsLabel();
    ~UI_clsLabel();
    UI_clsLabel(const UI_clsLabel&) = delete;
    UI_clsLabel& operator=(const UI_clsLabel&) = delete;

    // ---- state and input ----

    // The lets below lay the caption out again when the value changes.
    // The caption is kept without its CR and LF characters.
    const std::string& caption() const { return caption_; }
    void caption(const std::string& value);
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);
    int16_t fontSize() const { return fontSize_; }
    void fontSize(int16_t value);
    int32_t color() const { return color_; }
    void color(int32_t value);
    // 8 centres every line within Width. A value beyond 16 bits raises overflow.
    int32_t Style() const { return style_; }
    void Style(int32_t value);
    // Wrap and centring width; 0 or 1 takes the width of the first text run.
    // Values below 1 become 1.
    float Width() const { return width_; }
    void Width(float value);

    // Stored only (values below 1 become 1); the next layout overwrites it.
    float Height() const { return height_; }
    void Height(float value);
    // From 1 up, Width is set to it at the end of every layout (not laid out now).
    float LockWidth() const { return static_cast<float>(lockWidth_); }
    void LockWidth(float value);
    float Left() const { return left_; }
    void Left(float value) { left_ = value; }
    float Top() const { return top_; }
    void Top(float value) { top_ = value; }

    // The number of line breaks the last layout produced.
    int16_t iLineNum() const { return iLineNum_; }
    int16_t Alpha() const { return alpha_; }

    // Alpha of the text runs: alpha modulo 256, its sign kept. Pictures stay opaque.
    void SetTransparency(int16_t alpha);

    // 0 outside or hidden, 1 over, 3 clicked, 4 double-clicked; the edges belong to the label.
    int32_t MouseIn(float x, float y, bool IsClick, bool MouseDown, bool Dclick) const;

    // ---- how it looks ----

    void Render() const;

    // ---- how it is built ----

    // Defaults: empty caption, "宋体" 10, Width 0, Height 10, opaque white,
    // visible, RowSpace 3, alpha 255, one empty run. Does not lay out.
    void Create();
    // Releases the run textures; the runs become one empty run, the rest stays.
    void Delete();

    // ---- plain stored properties (used by the next layout) ----

    bool Visible = false;
    int32_t RowSpace = 0;       // extra pixels between lines
    bool IsRimFont = false;     // outlined glyphs
    bool IsPointFont = false;   // passed to the glyph renderer
    int32_t RimColor = 0;       // kept for callers
    std::string tooltiptext;    // kept for the hall
    int16_t Zorder = 0;         // kept for the hall

    // ---- read-only views ----

    const std::vector<LabelRun>& Runs() const { return runs_; }
    // Triples (resource index, x, y) from element 1.
    const std::vector<int32_t>& ImageSpots() const { return imageSpots_; }
    // The widest line of the current layout (sum of its run widths).
    int16_t WidestLine() const;

private:
    class Layout;

    // Lays the stored caption out; a failure is logged and ends the layout.
    void Relayout();
    // Releases the run textures (reported while the toolkit log is on); one empty run remains.
    void ReleaseRuns();

    std::vector<LabelRun> runs_;
    std::vector<int32_t> imageSpots_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t style_ = 0;
    std::string caption_;
    int16_t fontSize_ = 0;
    std::string fontName_;
    int32_t color_ = 0;
    int32_t lockWidth_ = 0;
    int16_t alpha_ = 0;
    int16_t iLineNum_ = 0;
};

// Makes the toolkit root's debug lines real labels (called once at start-up).
void InstallLabelDebugLines();
