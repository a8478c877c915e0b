// Sections: helpers | state and properties | creation and text | textures |
//           captions and countdowns | pictures | drawing | pointer | release |
//           message file
#include "ui/richtext/UI_clsCmdFormat.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "engine/ImageFile.h"
#include "platform/Clock.h"
#include "platform/DataFilePath.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFuns.h"
#include "ui/richtext/CmdMarkupParser.h"
#include "ui/richtext/CmdSegmentLayout.h"

namespace {

// ---- helpers ----------------------------------------------------------------------------------

constexpr int32_t kRimColour = static_cast<int32_t>(0xFF373737u);
// A band closes before the segment that would push it past this height, so only a single segment
// taller than this makes a longer strip.
constexpr int32_t kStripBand = 1024;  // text rendered per strip, about
// In ScrollRange this is added before dividing by ScrollGap, so the bar can scroll a little past
// the last line.
constexpr int32_t kScrollSlack = 60;   // the scroll range runs this far past the text

// Raises overflow instead of truncating; every int16 property that is derived from a sum goes
// through it.
int16_t Fit16(int64_t v) {
    if (v < INT16_MIN || v > INT16_MAX) throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(v);
}

int32_t Fit32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) throw RuntimeError(kErrOverflow);
    return static_cast<int32_t>(v);
}

// Rounds with num::RoundHalfEven before CLng, so CLng's range check still applies to the rounded
// value.
int32_t HalfEven(double v) { return num::CLng(num::RoundHalfEven(v)); }

// A null texture is skipped, so releasing the same slot twice does nothing the second time.
void Release(TexturePtr& texture) {
    if (!texture) return;
    if (UIState.LogOn) SubTextureMemory(texture);
    texture.reset();
}

// A countdown's number: a markup number that fits 32 bits once rounded.
bool CountdownNumber(const std::string& text, int32_t& n) {
    if (!IsCmdNumber(text)) return false;
    const double v = num::RoundHalfEven(num::Val(text));
    // Written as a negated range test so that a NaN value is rejected too.
    if (!(v >= INT32_MIN && v <= INT32_MAX)) return false;
    n = static_cast<int32_t>(v);
    return true;
}

// Seconds as hours, minutes and seconds: 3725 is 1小时2分钟5秒.
std::string CountdownText(int32_t n) {
    std::string out;
    // Hours and minutes appear only when they are nonzero, while seconds always appear: 0 gives
    // "0秒", and a negative n gives only its seconds.
    if (n / 3600 > 0) {
        out += std::to_string(n / 3600) + "小时";
        n %= 3600;
    }
    if (n / 60 > 0) {
        out += std::to_string(n / 60) + "分钟";
        n %= 60;
    }
    return out + std::to_string(n) + "秒";
}

// The rows of [top, bottom] inside the view's [viewTop, viewBottom]: source
// rows from the item's own top, and the screen row to draw at.
struct Rows {
    bool Visible = false;
    int32_t SrcTop = 0, SrcBottom = 0, Y = 0;
};

Rows ClipRows(int32_t top, int32_t bottom, int32_t viewTop, int32_t viewBottom) {
    Rows r;
    // Bounds are inclusive. Example: an item spanning 90..130 in a view spanning 100..200 gives
    // SrcTop 10, SrcBottom 40 and Y 100.
    if (bottom < viewTop || top > viewBottom) return r;
    r.Visible = true;
    r.SrcTop = top < viewTop ? viewTop - top : 0;
    r.SrcBottom = bottom > viewBottom ? viewBottom - top : bottom - top;
    r.Y = std::max(top, viewTop);
    return r;
}

void DrawPart(const TexturePtr& texture, float sx, float sy, float sw, float sh, float x, float y, float kx = 1,
              float ky = 1) {
    DrawSprite(texture, sx, sy, sw, sh, x, y, kx, ky, 0, -1, 0);
}

}  // namespace

// ---- state and properties -------------------------------------------------------------------

UI_clsCmdFormat::UI_clsCmdFormat() = default;

UI_clsCmdFormat::~UI_clsCmdFormat() {
    try {
        // Delete releases the textures and the scroll bar.
        Delete();
    } catch (...) {
        // a failing release must not escape a destructor
    }
}

UI_clsScrollBar& UI_clsCmdFormat::ScrollBar() {
    // Created lazily, so every property that goes through the bar also works before Create and
    // after Delete has reset it.
    if (!bar_) bar_ = std::make_unique<UI_clsScrollBar>();
    return *bar_;
}

// Moves every laid-out segment and caption slot by d along one axis; an
// overflow stops at the record that overflows.
void UI_clsCmdFormat::Shift(int32_t d, int32_t CmdSegment::*from, int32_t CmdSegment::*to, int32_t CaptionSlot::*box,
                            int32_t CaptionSlot::*draw) {
    // Record 0 is the empty one, not laid out: it stays at 0, so an empty
    // view's text height reads minus Top.
    for (size_t i = 1; i < segments_.size(); ++i) {
        CmdSegment& s = segments_[i];
        // Pointers to members let one loop serve both axes. Example: Top changing from 10 to 25
        // adds 15 to each segment's Top and Bottom and to each slot's Top and DrawY.
        s.*from = Fit32(int64_t{s.*from} + d);
        s.*to = Fit32(int64_t{s.*to} + d);
    }
    for (CaptionSlot& c : slots_) {
        c.*box = Fit32(int64_t{c.*box} + d);
        c.*draw = Fit32(int64_t{c.*draw} + d);
    }
}

void UI_clsCmdFormat::Top(int16_t value) {
    if (value == top_) return;
    const int16_t old = top_;
    top_ = value;
    ScrollBar().Top(value);
    // Positions are absolute, so they are shifted rather than laid out again. A jump from -30000
    // to 30000 gives a difference of 60000, which Fit16 rejects with overflow.
    Shift(Fit16(int32_t{value} - old), &CmdSegment::Top, &CmdSegment::Bottom, &CaptionSlot::Top, &CaptionSlot::DrawY);
}

void UI_clsCmdFormat::Left(int16_t value) {
    if (value == left_) return;
    const int16_t old = left_;
    left_ = value;
    // The bar sits just right of the text area, at left plus the text width.
    ScrollBar().Left(Fit16(int32_t{left_} + textWidth_));
    Shift(Fit16(int32_t{value} - old), &CmdSegment::Left, &CmdSegment::Right, &CaptionSlot::Left,
          &CaptionSlot::DrawX);
}

int16_t UI_clsCmdFormat::ScrollStep() { return ScrollBar().WheelValue(); }
void UI_clsCmdFormat::ScrollStep(int16_t value) { ScrollBar().WheelValue(value); }

// The width reported is the text width plus the bar's width.
int16_t UI_clsCmdFormat::Width() { return Fit16(int64_t{textWidth_} + ScrollBar().Width()); }

void UI_clsCmdFormat::Width(int16_t value) {
    if (value == Width()) return;
    // Only marks the layout dirty; the textures are rebuilt at the next SegmentsChanged, and the
    // segments are not laid out again here.
    LayoutDirty = 1;
    textWidth_ = Fit16(int64_t{value} - ScrollBar().Width());
    ScrollBar().Left(Fit16(int32_t{left_} + textWidth_));
}

void UI_clsCmdFormat::Height(int16_t value) {
    if (value == height_) return;
    LayoutDirty = 1;
    height_ = value;
    ScrollBar().Height(value);
}

// Reads the last record's Bottom; a view holding only record 0 reads 0 minus Top.
int32_t UI_clsCmdFormat::GetTextHeight() const { return segments_.back().Bottom - top_; }
const std::string& UI_clsCmdFormat::ScrollBarName() { return ScrollBar().ScrollBarName(); }
const std::string& UI_clsCmdFormat::SkinName() { return ScrollBar().SkinName(); }

// ---- creation and text ---------------------------------------------------------------------

void UI_clsCmdFormat::StartCreation() {
    left_ = 0;
    top_ = 0;
    // The sizes are not touched here, which lets CreateFromSkin keep sizes that were set before
    // it.
    GapRow = 3;
    Visible = true;
}

void UI_clsCmdFormat::PlaceBar() {
    UI_clsScrollBar& bar = ScrollBar();
    // Starting values; ScrollRange replaces Max after each layout.
    bar.Max(6);
    bar.WheelValue(1);
    bar.Left(Fit16(int32_t{left_} + textWidth_));
    bar.Top(top_);
    bar.Height(height_);
}

void UI_clsCmdFormat::Create(const std::string& TexScrollTop, const std::string& TexScrollBot,
                             const std::string& TexScrollMid, const std::string& TexScrollSlot) {
    StartCreation();
    // Create and CreateEx always reset the view to 200 by 200, unlike CreateFromSkin.
    textWidth_ = height_ = 200;
    ScrollBar().Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0, false);
    PlaceBar();
}

void UI_clsCmdFormat::CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid,
                               FIBITMAP* TexScrollSlot) {
    StartCreation();
    textWidth_ = height_ = 200;
    ScrollBar().CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0);
    PlaceBar();
}

void UI_clsCmdFormat::CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                                     const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                                     const std::string& SB_ButtonSlotName) {
    StartCreation();
    if (textWidth_ == 0) textWidth_ = 200;
    if (height_ == 0) height_ = 200;
    ScrollBar().CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName, SB_ButtonSlotName, 0);
    PlaceBar();
}

void UI_clsCmdFormat::ReleaseTextTextures() {
    for (CaptionSlot& c : slots_) Release(c.Texture);
    for (TextStrip& s : strips_) Release(s.Texture);
}

void UI_clsCmdFormat::CmdFormat(std::string& strText) {
    // The picture selection is cleared even when the text is unchanged.
    selectedPictureId_.clear();
    // With the same text nothing is parsed again, and strText is left untrimmed.
    if (strText == previousText_) return;
    previousText_ = strText;
    // Tells Render to run SegmentsChanged once for this text.
    HtmlChange = 1;
    MessTitle.clear();
    MessID.clear();
    ReleaseTextTextures();
    // Each list goes back to its single unused record 0.
    slots_.assign(1, CaptionSlot{});
    strips_.assign(1, TextStrip{});
    segments_.assign(1, CmdSegment{});
    // Countdowns that FillSlots starts count from this moment, not from when the textures are
    // built.
    textTime_ = platform::Clock::Now();

    std::string cleaned;
    cleaned.reserve(strText.size());
    // Every CR and LF is removed before trimming, and the cleaned text is written back to the
    // caller's string.
    for (char c : strText)
        if (c != '\r' && c != '\n') cleaned.push_back(c);
    strText = text::Trim(cleaned);

    CmdParseResult parsed;
    // Adopting even when the parser throws leaves the view holding whatever the parse produced,
    // with one caption slot per counted spacer plus slot 0.
    auto adopt = [&] {
        segments_ = std::move(parsed.Segments);
        slots_.resize(1 + static_cast<size_t>(parsed.Spacers));
        MessTitle = parsed.MessTitle;
        MessID = parsed.MessID;
    };
    try {
        ParseCmdMarkup(strText, textWidth_, height_, parsed);
    } catch (...) {
        adopt();
        throw;
    }
    adopt();
    // Measuring comes first because the layout places segments by their Width and Height.
    MeasureCmdSegments(segments_, IsRimFont);
    ComputeF_Rect();
}

std::string UI_clsCmdFormat::ComputeF_Rect() {
    // Always returns an empty string; its work is the layout and the new scroll range.
    ScrollRange(LayoutCmdSegments(segments_, left_, top_, textWidth_, GapRow));
    return {};
}

// The range runs a little past the text's end; every layout scrolls to the top.
void UI_clsCmdFormat::ScrollRange(int32_t maxBottom) {
    if (ScrollGap == 0) throw RuntimeError(kErrDivisionByZero);
    // Example: maxBottom 500, top 0, height 200 and ScrollGap 10 give (500 - 200 + 60) / 10 = 36
    // steps. A result below 1 is raised to 1, and the bar goes back to 0.
    const double steps = (static_cast<double>(maxBottom) - top_ - height_ + kScrollSlack) / ScrollGap;
    const int16_t max = num::CInt(num::RoundHalfEven(steps));
    UI_clsScrollBar& bar = ScrollBar();
    bar.Max(max);
    if (bar.Max() < 1) bar.Max(1);
    bar.Value(0);
}

// ---- textures ---------------------------------------------------------------------------------

// Compares the segments with those of the last check; a change of what a
// segment shows (not where) or of the view's size rebuilds the textures.
bool UI_clsCmdFormat::SegmentsChanged() {
    // A size change counts as a change on its own and keeps the loop from indexing past the
    // shorter list; record 0 is never compared.
    bool changed = segments_.size() != previousSegments_.size();
    for (size_t i = 1; !changed && i < segments_.size(); ++i) {
        const CmdSegment& a = segments_[i];
        const CmdSegment& b = previousSegments_[i];
        if (a.Kind != b.Kind) {
            changed = true;
        } else if (a.Kind == kCmdText) {
            changed = a.FontName != b.FontName || a.FontSize != b.FontSize || a.Color != b.Color ||
                      a.LinkData != b.LinkData || a.Text != b.Text;
        } else if (a.Kind == kCmdPicture) {
            changed = a.ImageKey != b.ImageKey || a.Width != b.Width || a.Height != b.Height || a.Align != b.Align;
        } else if (a.Kind == kCmdSpacer) {
            changed = a.Text != b.Text || a.Width != b.Width || a.Height != b.Height;
        }
    }
    if (LayoutDirty) {
        LayoutDirty = 0;
        changed = true;
    }
    // The snapshot is taken on every check, so the next comparison is against the latest segments.
    previousSegments_ = segments_;
    if (changed) BuildTextures();
    return changed;
}

void UI_clsCmdFormat::BuildTextures() {
    // Strips are drawn before the slots are filled, because DrawStrips copies each spacer's data
    // into the slot that FillSlots then renders.
    ReleaseTextTextures();
    strips_.assign(1, TextStrip{});
    DrawStrips();
    FillSlots();
}

// Groups the segments into bands of about kStripBand pixels, copies each
// spacer into its caption slot, and draws every band into one texture.
void UI_clsCmdFormat::DrawStrips() {
    struct Band {
        size_t First, Last;
        int32_t Height;
    };
    std::vector<Band> bands;
    const size_t n = segments_.size() - 1;
    int32_t bandTop = top_;
    size_t first = 1;
    size_t spacer = 0;
    for (size_t i = 1; i <= n; ++i) {
        const CmdSegment& seg = segments_[i];
        // Every spacer is counted, but a slot is written only while the count is inside slots_;
        // this numbering matches SetCaption's count of spacers.
        if (seg.Kind == kCmdSpacer && ++spacer < slots_.size()) {
            CaptionSlot& c = slots_[spacer];
            c.FontSize = seg.FontSize, c.Color = seg.Color, c.FontName = seg.FontName, c.LinkData = seg.LinkData;
            c.Flags = seg.Flags, c.SpacerType = seg.SpacerType, c.Text = seg.Text;
            c.Left = seg.Left, c.Top = seg.Top, c.Width = seg.Width, c.Height = seg.Height;
            // The slot takes the height of the segment before it; for the first segment that is
            // record 0.
            c.LineHeight = num::CInt(segments_[i - 1].Height);
        }
        // A band always holds at least its first segment; the last segment
        // closes the band it is in.
        const bool full = seg.Bottom - bandTop > kStripBand && i > first;
        if (full || i == n) {
            const size_t last = i == n ? i : i - 1;
            // A band's height runs from its top to its last segment's Bottom, plus GapRow.
            bands.push_back({first, last, Fit32(int64_t{segments_[last].Bottom} - bandTop + GapRow)});
            first = i;
            bandTop = seg.Top;
        }
    }

    int32_t origin = top_;
    for (const Band& band : bands) {
        TextStrip strip;
        strip.Height = band.Height;
        // A strip with no height or width is still pushed without a texture, so the running sum of
        // strip heights in Render stays in step.
        if (band.Height > 0 && textWidth_ > 0) {
            // A strip above the texture limit is not allocated, as when allocation fails.
            engine::FiBitmap bitmap(engine::FitsTexture(textWidth_, int64_t{band.Height} + 5)
                                        ? FreeImage_Allocate(textWidth_, band.Height + 5, 32, 0, 0, 0)
                                        : nullptr);
            // The bitmap is 5 rows taller than the band, but strip.Height stays the band height,
            // so Render draws only those rows.
            for (size_t i = band.First; i <= band.Last; ++i) {
                CmdSegment& seg = segments_[i];
                if (seg.Kind == kCmdPicture) {
                    seg.SpriteIndex = 0;
                    // Picture segments find their sprite by key here only. Index 0 means the key
                    // is not loaded yet, and Render then skips the picture until the next rebuild.
                    for (size_t k = 1; k < sprites_.size(); ++k)
                        if (sprites_[k].Key == seg.ImageKey) {
                            seg.SpriteIndex = static_cast<int16_t>(k);
                            break;
                        }
                    continue;
                }
                if (seg.Kind != kCmdText) continue;
                // x is relative to the view's left; y is relative to this band's origin, which is
                // top_ plus the heights of the earlier bands.
                const int32_t x = seg.Left - left_;
                int32_t y = seg.Top - origin;
                if (!seg.LinkData.empty()) {
                    // Link text gets the link flag, replacing any other flags, is drawn 3 rows
                    // lower and is underlined.
                    seg.Flags = kCmdFlagLink;
                    y += 3;
                }
                // Clamped so that a segment starting above the band's origin is pasted at row 0.
                y = std::max(y, 0);
                // A break keeps the flag and position it was given but draws nothing.
                if (seg.IsBreak()) continue;
                const bool underline = (seg.Flags & kCmdFlagLink) != 0;
                int32_t w = 0, h = 0, offset = 0;
                engine::FiBitmap text = TextToDibEx(seg.Text, seg.FontName, seg.FontSize, seg.Color, w, h, offset,
                                                    underline, IsRimFont, false, kRimColour);
                // The rendered size replaces the measured one; hit testing uses Left, Right, Top
                // and Bottom instead.
                seg.Width = w, seg.Height = h, seg.TextOffsetY = offset;
                // Underlined text is pasted at y, and other text at y plus the offset TextToDibEx
                // reports.
                PasteDibAlpha(bitmap.Get(), text.Get(), x, underline ? y : y + offset);
            }
            int32_t tw = 0, th = 0;
            // The strip's width is the one DibToTexture reports, not textWidth_.
            strip.Texture = DibToTexture(bitmap.Get(), tw, th);
            strip.Width = tw;
        }
        origin += band.Height;
        strips_.push_back(std::move(strip));
    }
}

// ---- captions and countdowns ------------------------------------------------------------------

int32_t UI_clsCmdFormat::Remaining(const CaptionSlot& slot) const {
    // A CountFrom of 0 or less is returned as it is.
    if (slot.CountFrom <= 0) return slot.CountFrom;
    // Example: CountFrom 90 started 30.5 s ago gives 60. A clock reading before the start counts
    // as 0 elapsed, and the result never goes below 0.
    const int64_t elapsed = std::max<int64_t>(platform::Clock::Now() - slot.CountStart, 0) / 1000;
    return static_cast<int32_t>(std::max<int64_t>(slot.CountFrom - elapsed, 0));
}

// Draws a slot's texture; its box decides where: centred when the markup
// gave its width, and centred on the line before it.
void UI_clsCmdFormat::DrawSlot(size_t k, const std::string& text, bool rim) {
    CaptionSlot& c = slots_[k];
    Release(c.Texture);
    int32_t tw = 0, th = 0;
    c.Texture = TextToTexture(text, c.FontName, c.FontSize, c.Color, tw, th, false, false, false, rim, false,
                              kRimColour);
    // Example: Left 100, box Width 81 and texture width 50 give 100 + HalfEven(15.5) = 116.
    c.DrawX = c.Flags != 0 ? Fit32(int64_t{c.Left} + HalfEven((c.Width - tw) / 2.0)) : c.Left;
    c.TextureWidth = tw;
    c.TextureHeight = th;
}

void UI_clsCmdFormat::FillSlots() {
    for (size_t k = 1; k < slots_.size(); ++k) {
        CaptionSlot& c = slots_[k];
        c.Text = text::Trim(c.Text);
        if (c.Text.empty()) continue;
        int32_t n = 0;
        if (c.SpacerType == 1) {
            // A countdown slot whose text is not a number gets no texture.
            if (!CountdownNumber(c.Text, n)) continue;
            // A count that is already running keeps its start; a new one counts from when the text
            // was formatted.
            if (!c.Counting) {
                c.Counting = true;
                c.CountFrom = n;
                c.CountStart = textTime_;
            }
            n = Remaining(c);
            // Text keeps the remaining seconds as a plain number, while the drawn texture shows
            // hours, minutes and seconds.
            c.Text = std::to_string(n);
            c.ShowsCountdown = true;
            c.CountShown = n;
            DrawSlot(k, CountdownText(n), IsRimFont);
        } else {
            DrawSlot(k, c.Text, IsRimFont);
        }
        // A LineHeight of 0 takes the texture height.
        if (c.LineHeight == 0) c.LineHeight = num::CInt(c.TextureHeight);
        // Example: Top 40, LineHeight 20 and Height 12 give DrawY 44.
        c.DrawY = Fit32(int64_t{c.Top} + HalfEven((c.LineHeight - c.Height) / 2.0));
    }
}

// index 1..slots: redraws that slot's text as it stands. Any other index:
// the countdown step, which redraws each countdown whose seconds changed.
void UI_clsCmdFormat::UpdateCaptions(int16_t index) {
    if (index >= 1 && static_cast<size_t>(index) < slots_.size()) {
        CaptionSlot& c = slots_[static_cast<size_t>(index)];
        // After SetCaption on a countdown slot, this draws the raw number; the next countdown step
        // sees ShowsCountdown false and redraws it formatted.
        c.ShowsCountdown = false;
        DrawSlot(static_cast<size_t>(index), c.Text, IsRimFont);
        return;
    }
    for (size_t k = 1; k < slots_.size(); ++k) {
        CaptionSlot& c = slots_[k];
        if (!c.Counting || c.SpacerType != 1 || c.Text.empty()) continue;
        const int32_t n = Remaining(c);
        if (c.ShowsCountdown && n == c.CountShown) continue;
        c.Text = std::to_string(n);
        c.ShowsCountdown = true;
        c.CountShown = n;
        // The countdown step always draws with the rim, whatever IsRimFont says.
        DrawSlot(k, CountdownText(n), true);
    }
}

void UI_clsCmdFormat::SetCaption(int16_t iIndex, const std::string& strText) {
    // Index 0 is accepted: it addresses the unused slot 0, and its UpdateCaptions call runs the
    // countdown step instead.
    if (iIndex < 0) throw RuntimeError(kErrSubscript);
    if (static_cast<size_t>(iIndex) >= slots_.size()) return;
    CaptionSlot& c = slots_[static_cast<size_t>(iIndex)];
    if (strText == c.Text) return;
    c.Text = strText;
    int32_t n = 0;
    // Recomputed from the new text, so a non-countdown slot or a text that is not a number stops
    // counting; a new count starts now.
    c.Counting = c.SpacerType == 1 && CountdownNumber(strText, n);
    if (c.Counting) {
        c.CountFrom = n;
        c.CountStart = platform::Clock::Now();
    }
    UpdateCaptions(iIndex);
    int16_t spacer = 0;
    // Keeps the spacer segment's Text in step, so a later rebuild copies the new caption into the
    // slot instead of the old one.
    for (size_t i = 1; i < segments_.size(); ++i)
        if (segments_[i].Kind == kCmdSpacer && ++spacer == iIndex) {
            segments_[i].Text = strText;
            break;
        }
}

std::string UI_clsCmdFormat::GetCaption(int16_t iIndex) {
    if (iIndex < 0) throw RuntimeError(kErrSubscript);
    if (static_cast<size_t>(iIndex) >= slots_.size()) return {};
    CaptionSlot& c = slots_[static_cast<size_t>(iIndex)];
    // A running countdown reads as the remaining seconds, not the number it started from.
    if (c.Counting && c.SpacerType == 1 && !c.Text.empty()) return std::to_string(Remaining(c));
    return c.Text;
}

// ---- pictures ---------------------------------------------------------------------------------

void UI_clsCmdFormat::LoadSprite(const TexturePtr& D3DTexture, float iTexWidth, float iTexHeight,
                                 const std::string& strIdRes, int16_t iPara) {
    // iPara 1 replaces the highlight texture and clears the selection; any other value adds a
    // picture under strIdRes, where the first one wins and a duplicate returns before any memory
    // is counted.
    if (iPara == 1) {
        Release(highlight_);
        highlight_ = D3DTexture;
        highlightWidth_ = iTexWidth;
        highlightHeight_ = iTexHeight;
        selectedPictureId_.clear();
    } else {
        for (size_t k = 1; k < sprites_.size(); ++k)
            if (sprites_[k].Key == strIdRes) return;
        sprites_.push_back({iTexWidth, iTexHeight, D3DTexture, strIdRes});
    }
    // Memory is added for both the highlight and the pictures, and only while logging is on.
    if (UIState.LogOn) AddTextureMemory(D3DTexture);
}

// Example: "<img=a.png;w=3>x<img=b.png;h=2>" gives "a.png;b.png".
std::string UI_clsCmdFormat::Explain(const std::string& strText) {
    std::string out;
    for (int at = text::InStr(strText, "<img="); at != 0; at = text::InStr(strText, "<img=", at + 1)) {
        const int gt = text::InStr(strText, ">", at);
        // A tag with no closing '>' adds nothing, and the search moves on.
        if (gt == 0) continue;
        const std::vector<std::string> items = text::Split(text::Mid(strText, at + 1, gt - at - 1), ";");
        // A tag with a single item, such as "<img=a.png>", is skipped.
        if (items.size() < 2) continue;
        for (const std::string& raw : items) {
            const std::string item = text::Trim(raw);
            if (item.rfind("img", 0) != 0) continue;
            const int eq = text::InStr(item, "=");
            // Only the first item starting with "img" counts, and only when nothing but blanks
            // lies between "img" and '='.
            if (eq != 0 && text::Trim(text::Mid(item, 4, eq - 4)).empty()) out += text::Mid(item, eq + 1) + ";";
            break;
        }
    }
    if (!out.empty() && out.back() == ';') out.pop_back();
    return out;
}

// ---- drawing ---------------------------------------------------------------------------------

int32_t UI_clsCmdFormat::ScrollOffset() { return Fit16(int32_t{ScrollBar().Value()} * ScrollGap); }

void UI_clsCmdFormat::Render() {
    if (!Visible) return;
    // The comparison runs only on the first frame after a new text; HtmlChange 2 keeps later
    // frames from comparing again.
    if (HtmlChange == 1) {
        SegmentsChanged();
        HtmlChange = 2;
    }
    const int32_t offset = ScrollOffset();
    const int32_t viewBottom = int32_t{top_} + height_;

    // Strips: from the scroll offset down, as much as the view's height holds.
    int32_t stripStart = 0, y = top_, room = height_;
    // Example: strips 600 and 500 high, offset 700 and a view 200 high. The first strip is
    // skipped, and the second is drawn from row 100 for 200 rows at top_.
    for (size_t k = 1; k < strips_.size() && room >= 1; ++k) {
        const TextStrip& s = strips_[k];
        const int32_t from = std::max(offset - stripStart, 0);
        stripStart += s.Height;
        if (stripStart <= offset) continue;
        const int32_t shown = std::min(s.Height - from, room);
        DrawPart(s.Texture, 0, static_cast<float>(from), static_cast<float>(s.Width), static_cast<float>(shown),
                 left_, static_cast<float>(y));
        y += shown;
        room -= shown;
    }

    // Pictures, and the highlight over the selected one.
    for (size_t i = 1; i < segments_.size(); ++i) {
        const CmdSegment& seg = segments_[i];
        if (seg.Kind != kCmdPicture || seg.SpriteIndex < 1) continue;
        if (static_cast<size_t>(seg.SpriteIndex) >= sprites_.size()) continue;  // left over after Delete
        // Positions are absolute, so the scroll offset is subtracted to reach the screen.
        const Rows r = ClipRows(seg.Top - offset, seg.Bottom - offset, top_, viewBottom);
        if (!r.Visible) continue;
        const SpriteEntry& sprite = sprites_[static_cast<size_t>(seg.SpriteIndex)];
        const int32_t w = seg.Right - seg.Left;
        DrawPart(sprite.Texture, 0, r.SrcTop, w, r.SrcBottom - r.SrcTop, seg.Left, r.Y);
        if (!sprite.Texture || seg.PictureId.empty() || seg.PictureId != selectedPictureId_ || !highlight_ ||
            highlightWidth_ <= 0 || highlightHeight_ <= 0 || w < 1 || r.SrcBottom - r.SrcTop < 1)
            continue;
        // Example: a picture 40 high with a highlight 20 high gives ky 2, so clipped rows 10..40
        // map to highlight rows 5..20 drawn at twice their size.
        const float kx = seg.Width / highlightWidth_, ky = seg.Height / highlightHeight_;
        const int32_t x0 = 0, x1 = HalfEven(w / kx);
        const int32_t y0 = HalfEven(r.SrcTop / ky), y1 = HalfEven(r.SrcBottom / ky);
        DrawPart(highlight_, x0, y0, x1 - x0, y1 - y0, seg.Left, r.Y, kx, ky);
    }

    for (size_t k = 1; k < slots_.size(); ++k) {
        const CaptionSlot& c = slots_[k];
        if (!c.Texture) continue;
        // Slots are drawn at DrawX and DrawY, moved by the scroll offset in the same way.
        const Rows r = ClipRows(c.DrawY - offset, c.DrawY + c.TextureHeight - offset, top_, viewBottom);
        if (r.Visible) DrawPart(c.Texture, 0, r.SrcTop, c.TextureWidth, r.SrcBottom - r.SrcTop, c.DrawX, r.Y);
    }

    UI_clsScrollBar& bar = ScrollBar();
    // ShowScroll 1 always shows the bar, and 0 shows it only when the text is taller than the
    // view; any other value leaves the bar unrendered and its visibility unchanged.
    if (ShowScroll == 1) {
        bar.Visible(true);
        bar.Render();
    } else if (ShowScroll == 0 && segments_.size() > 1) {
        if (segments_.back().Bottom - top_ > height_) {
            bar.Visible(true);
            bar.Render();
        } else {
            bar.Visible(false);
            bar.MouseWheel = false;
        }
    }
    // Runs the countdown step on every rendered frame.
    UpdateCaptions(0);
}

// ---- pointer ----------------------------------------------------------------------------------

std::string UI_clsCmdFormat::MouseIn(float X, float y, int16_t bClick, bool bMouseDown) {
    if (UIRenderFlag == 0 || !Visible) return {};
    // The hit test runs first; the bar then gets the pointer rounded to whole pixels.
    std::string hit = check_Area(X, y, bClick);
    UI_clsScrollBar& bar = ScrollBar();
    if (bar.Visible())
        bar.MouseIn(num::CLng(num::RoundHalfEven(X)), num::CLng(num::RoundHalfEven(y)), bClick != 0, bMouseDown);
    return hit;
}

std::string UI_clsCmdFormat::check_Area(float X, float y, int16_t bClick) {
    UI_clsScrollBar& bar = ScrollBar();
    // Outside the text area the wheel is off; inside it, the wheel follows the bar's visibility.
    if (X < left_ || X > left_ + textWidth_ || y < top_ || y > top_ + height_) {
        bar.MouseWheel = false;
        return {};
    }
    bar.MouseWheel = bar.Visible();
    const int32_t offset = ScrollOffset();
    // Result fields are joined by NUL characters: "1" is a link click, "2" a picture click and "0"
    // a picture hover, so clicking picture p7 at box 10,20,50,60 gives 2, p7, 10, 20, 50, 60.
    const std::string nul(1, '\0');
    for (size_t i = 1; i < segments_.size(); ++i) {
        const CmdSegment& s = segments_[i];
        // The first segment holding the point wins. x is compared as it stands, while y is
        // compared against scrolled positions.
        if (!(s.Left <= X && X <= s.Right && s.Top - offset <= y && y <= s.Bottom - offset)) continue;
        auto box = [&] {
            return nul + std::to_string(s.Left) + nul + std::to_string(s.Top - offset) + nul +
                   std::to_string(s.Right) + nul + std::to_string(s.Bottom - offset);
        };
        // Any hit ends the search: a text segment returns its link only on a click with bClick -1,
        // and an empty string otherwise.
        if (s.Kind == kCmdText) return !s.LinkData.empty() && bClick == -1 ? "1" + nul + s.LinkData : std::string();
        if (s.Kind != kCmdPicture) return {};
        if (bClick == -1) {
            if (!s.PictureId.empty()) selectedPictureId_ = s.PictureId;
            return "2" + nul + s.PictureId + box();
        }
        if (bClick == 0) return "0" + nul + s.Text + box();
        return {};
    }
    return {};
}

// ---- release ----------------------------------------------------------------------------------

void UI_clsCmdFormat::Delete() {
    // Segments and caption slots stay, so Render afterwards draws no strips, skips slots without
    // textures and skips pictures whose indices no longer exist.
    ReleaseTextTextures();
    Release(highlight_);
    for (SpriteEntry& s : sprites_) Release(s.Texture);
    if (bar_) {
        bar_->Delete();
        bar_.reset();
    }
    strips_.assign(1, TextStrip{});
    sprites_.assign(1, SpriteEntry{});
}

// ---- message file -----------------------------------------------------------------------------

std::string UI_clsCmdFormat::SearchMess(const std::string& strPath, const std::string& strId) {
    // The file test uses the native path, while the ".xml" test uses the trimmed original string,
    // ignoring case.
    const std::string path = platform::NativePath(strPath);
    std::error_code ec;
    const std::string trimmed = text::Trim(strPath);
    if (!std::filesystem::is_regular_file(path, ec) || trimmed.size() < 4 ||
        !text::EqualsNoCase(trimmed.substr(trimmed.size() - 4), ".xml"))
        return {};
    // The document is created once and reused for later searches.
    if (!messageDoc_) messageDoc_ = std::make_unique<clsOperXML>();
    // An unreadable file leaves no document to read the count from.
    const bool loaded = static_cast<bool>(messageDoc_->LoadFiles(path));
    const std::string count = loaded ? messageDoc_->GetNodeValue("Message_Num", "") : std::string();
    // Message_Num is truncated toward zero, and Message1 through MessageN are scanned for a
    // Message_ID equal to strId.
    messageNum_ = num::CInt(std::trunc(num::CDbl(count)));
    std::string found;
    for (int32_t k = 1; k <= messageNum_; ++k) {
        const std::string node = "Message" + std::to_string(k);
        if (messageDoc_->GetNodeValue(node, "Message_ID") == strId) {
            found = messageDoc_->GetNodeValue(node, "");
            break;
        }
    }
    // Set from strId even when no message matches.
    curMessId_ = num::CInt(num::RoundHalfEven(num::Val(strId)));
    // Only &lt; and &gt; are turned back into characters.
    return text::Replace(text::Replace(found, "&lt;", "<"), "&gt;", ">");
}

// Cuts the message out of the document between the end of its id attribute
// and its closing tag; a message that is not there shows nothing.
void UI_clsCmdFormat::ShowMess(const std::string& DesString, const std::string& TitleID) {
    cmdString_ = DesString;
    const std::string mark = "Message_ID='" + TitleID + "'";
    // Example: TitleID 3 looks for "Message_ID='3'" and "</Message3>", each searched from the
    // start of the string.
    const int at = text::InStr(DesString, mark);
    const int end = text::InStr(DesString, "</Message" + TitleID + ">");
    if (at == 0) return;
    const int start = at + text::Len(mark);
    if (end <= start) return;
    std::string body = text::Mid(DesString, start, end - start);
    const int closeTitle = text::InStr(body, "</title>");
    if (closeTitle == 0) return;
    const int openTitle = text::InStr(body, "<title");
    // The title from "<title" through "</title>" (8 characters) is cut out; without an opening
    // "<title", everything up to and including "</title>" is dropped.
    body = (openTitle > 0 ? text::Left(body, openTitle - 1) : std::string()) + text::Mid(body, closeTitle + 8);
    CmdFormat(body);
}

bool UI_clsCmdFormat::ShowMessEx(const std::string& DesString, const std::string& TitleID) {
    cmdString_ = DesString;
    const std::string key = "id=" + TitleID;
    int open = text::InStr(DesString, "<title");
    int close = text::InStr(DesString, "</title>");
    // Walks the "<title" ... "</title>" pairs in order; the first pair whose text holds
    // "id=TitleID" is shown from its "<title" up to the next "<title", or to the end.
    while (open != 0 && close != 0) {
        // A closing title before its opening one holds no title.
        if (close < open) return false;
        if (text::InStr(text::Mid(DesString, open, close - open), key) != 0) {
            const int next = text::InStr(DesString, "<title", close);
            std::string section = next != 0 ? text::Mid(DesString, open, next - open) : text::Mid(DesString, open);
            CmdFormat(section);
            return true;
        }
        // The next pair is searched for after the current closing tag.
        open = text::InStr(DesString, "<title", close);
        if (open == 0) break;
        close = text::InStr(DesString, "</title>", open);
    }
    return false;
}
