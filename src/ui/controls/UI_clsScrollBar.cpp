// Sections: helpers | properties | pointer and wheel | drawing | creation and release
#include "ui/controls/UI_clsScrollBar.h"

#include <algorithm>
#include <cmath>

#include "base/Numbers.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modSkin.h"

using scrollbar::Part;
using scrollbar::PartState;

// ---- helpers --------------------------------------------------------------------------------

namespace {

// As an int32_t, -1 has all bits set, so as ARGB it is opaque white; every part is drawn with it,
// untinted.
constexpr int32_t kOpaqueWhite = -1;
// The Width and Height setters never store a length below 60.
constexpr int32_t kMinLength = 60;
// CreateFromSkin searches button style indices 1 through 165 of a skin. Index 0 means a part has
// no skin style.
constexpr int kButtonStyles = 165;

// A value taken to the nearest integer (halves to even) and held in 16 bits,
// saturating instead of overflowing.
int16_t NearestInt16(double v) {
    // Halves go to even and the result saturates, so 2.5 gives 2 and 40000 gives 32767.
    const double r = num::RoundHalfEven(v);
    return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// AddToValue adds in 32 bits and then saturates, so stepping past the int16_t range stops at its
// limit.
int16_t Saturate16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The style piece that shows each state.
int PieceOf(PartState s) {
    // The index is the texture slot of the skin button style shown for each state. CreateFromSkin
    // uses the same slots: 1 for arrows, which start Away, and 0 for the rest.
    switch (s) {
        case PartState::Normal: return 0;
        case PartState::Hover: return 3;
        case PartState::Pressed: return 2;
        case PartState::Away: return 1;
    }
    return 0;
}

}  // namespace

UI_clsScrollBar::~UI_clsScrollBar() { Delete(); }

// ---- properties -----------------------------------------------------------------------------

int32_t UI_clsScrollBar::Left() const { return num::CLng(left_); }
int32_t UI_clsScrollBar::Top() const { return num::CLng(top_); }

void UI_clsScrollBar::Left(int32_t value) {
    // Only for style 1 does the thumb position run along x, so only then is the thumb shifted by
    // the move.
    if (style_ == 1) thumbPos_ += static_cast<float>(value) - left_;
    left_ = static_cast<float>(value);
}

void UI_clsScrollBar::Top(int32_t value) {
    const float old = top_;
    top_ = static_cast<float>(value);
    // For style 0 the thumb moves with the bar and is then kept between the arrows.
    if (style_ == 0) {
        thumbPos_ += top_ - old;
        ClampThumb();
    }
}

void UI_clsScrollBar::Width(int32_t value) {
    // Styles other than 1 ignore a width.
    if (style_ != 1) return;
    width_ = std::max(value, kMinLength);
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow], &thumb = parts_[Part::kThumb];
    // The travel is the width less both arrows and the thumb: 200 - 16 - 16 - 20 = 148.
    trackLength_ = static_cast<float>(width_ - up.Width - down.Width - thumb.Width);
    // The thumb is placed from Value: with travel 148, Max 10 and Value 5 it sits 74 pixels past
    // the up arrow.
    if (max_ != 0) thumbPos_ = static_cast<float>(double{trackLength_} / max_ * value_ + left_ + up.Width);
}

void UI_clsScrollBar::Height(int32_t value) {
    // Unlike Width, an unchanged height returns early.
    if (style_ != 0 || value == height_) return;
    height_ = std::max(value, kMinLength);
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow], &thumb = parts_[Part::kThumb];
    trackLength_ = static_cast<float>(height_ - up.Height - down.Height - thumb.Height);
    // The thumb's own height as the start of the travel here, as the bar always placed it.
    if (max_ != 0) thumbPos_ = static_cast<float>(double{trackLength_} / max_ * value_ + top_ + thumb.Height);
    ClampThumb();
}

int16_t UI_clsScrollBar::Value() {
    // The getter also writes the clamped value back.
    if (value_ > max_) value_ = max_;
    return value_;
}

void UI_clsScrollBar::Value(int16_t value) {
    // Value is cut against the old Max before a zero Max is raised to 1, so on a bar with Max 0
    // any value becomes at most 0.
    value_ = std::min(value, max_);
    if (max_ == 0) max_ = 1;
    PlaceThumb();
}

void UI_clsScrollBar::Max(int16_t value) {
    if (value == max_) return;
    // Max is kept at least 1, so PlaceThumb and the drag arithmetic never divide by zero after
    // this setter.
    max_ = std::max<int16_t>(value, 1);
    if (value_ > max_) value_ = max_;
    PlaceThumb();
}

void UI_clsScrollBar::WheelValue(int16_t value) {
    // An out-of-range wheel step falls back to 1, not to the nearest limit.
    wheelValue_ = (value < 0 || value > max_) ? int16_t{1} : value;
}

void UI_clsScrollBar::SetTransparency(int16_t Trans) { alpha_ = static_cast<int16_t>(Trans % 256); }

// The thumb from Value; a vertical thumb is then kept on the track.
void UI_clsScrollBar::PlaceThumb() {
    // The offset from the start of the travel: travel 148, Max 10 and Value 5 give 74.
    const double step = double{trackLength_} / max_ * value_;
    if (Horizontal()) {
        thumbPos_ = static_cast<float>(step + left_ + parts_[Part::kUpArrow].Width);
    } else {
        thumbPos_ = static_cast<float>(step + top_ + parts_[Part::kUpArrow].Height);
        ClampThumb();
    }
}

// A vertical thumb kept between the arrows; both ends measured with the up arrow's height.
void UI_clsScrollBar::ClampThumb() {
    const float upH = static_cast<float>(parts_[Part::kUpArrow].Height);
    const float low = top_ + upH;
    // For top 0, height 100, an up arrow 16 high and a thumb 20 high, the thumb stays within
    // 16..64.
    const float high = top_ + static_cast<float>(height_) - upH - static_cast<float>(parts_[Part::kThumb].Height);
    if (thumbPos_ < low)
        thumbPos_ = low;
    else if (thumbPos_ > high)
        thumbPos_ = high;
}

// ---- pointer and wheel ------------------------------------------------------------------------

// A part changes state only when the piece of the new state has a texture in
// the part's skin style; parts made from files or bitmaps keep their face.
void UI_clsScrollBar::GoTo(Part part, PartState state) {
    scrollbar::PartStyle& ps = states_[part];
    // A part already in that state, or one with no skin style, keeps its face.
    if (ps.State == state || ps.StyleIndex == 0) return;
    // A bar not built from a valid skin keeps every face.
    if (skinIndex_ < 0 || static_cast<size_t>(skinIndex_) >= Skins.size()) return;
    const SkinButtonStyle& style = Skins[static_cast<size_t>(skinIndex_)].Buttons.at(ps.StyleIndex);
    const TexturePtr& face = style.Texture[PieceOf(state)];
    if (!face) return;
    ps.State = state;
    // Only the texture is swapped; the part's width and height stay as they were.
    parts_[part].Texture = face;
}

void UI_clsScrollBar::AddToValue(int32_t delta) { value_ = Saturate16(int32_t{value_} + delta); }

// One call with an arrow held: a step at the press, nine quiet calls, then a
// step every second call.
void UI_clsScrollBar::Repeat(int d) {
    // Steps stop at the ends: -1 needs Value above 0, and +1 needs it below Max. Each step moves
    // the thumb trackLength * ChangePerClick / Max pixels, e.g. 148 * 1 / 10 = 14.8.
    if (repeatCount_ % 2 == 0 && !holdFlag_ && ((d < 0 && value_ > 0) || (d > 0 && value_ < max_))) {
        thumbPos_ = static_cast<float>(thumbPos_ + static_cast<double>(d) * trackLength_ * ChangePerClick / max_);
        AddToValue(d * ChangePerClick);
    }
    ++repeatCount_;
    // holdFlag_ is shared with dragging. ThumbAndTrack clears it, and releasing an arrow resets
    // both counters.
    holdFlag_ = repeatCount_ < 10;
}

// The vertical end clamps; setValue also puts Value at the end reached.
void UI_clsScrollBar::ClampVertical(bool setValue) {
    const float low = top_ + static_cast<float>(parts_[Part::kUpArrow].Height);
    const float high = top_ + static_cast<float>(height_ - parts_[Part::kDownArrow].Height) -
                       static_cast<float>(parts_[Part::kThumb].Height);
    // Value 0 or Max also snaps the thumb to that end, even if its position is inside. Reaching
    // either end also ends a drag.
    if (thumbPos_ < low || value_ == 0) {
        thumbPos_ = low;
        dragging_ = false;
        if (setValue) value_ = 0;
    } else if (thumbPos_ > high || value_ == max_) {
        thumbPos_ = high;
        dragging_ = false;
        // Only the down arrow asks for setValue, so only it forces Value to Max at the bottom.
        if (setValue) value_ = max_;
    }
}

// The horizontal end clamps, both ends measured with the up arrow's width.
void UI_clsScrollBar::ClampHorizontal() {
    const float upW = static_cast<float>(parts_[Part::kUpArrow].Width);
    const float low = left_ + upW;
    const float high = left_ + static_cast<float>(width_) - upW - static_cast<float>(parts_[Part::kThumb].Width);
    if (thumbPos_ < low || value_ == 0) {
        thumbPos_ = low;
        dragging_ = false;
    } else if (thumbPos_ > high || value_ == max_) {
        thumbPos_ = high;
        dragging_ = false;
    }
}

int16_t UI_clsScrollBar::MouseIn(int32_t X, int32_t y, bool IsClick, bool MouseDown) {
    // A bar that was never created has Max 0 and ignores the pointer.
    if (!visible_ || UIRenderFlag == 0 || max_ == 0) return 0;
    const float fx = static_cast<float>(X), fy = static_cast<float>(y);
    const bool inside = left_ <= fx && fx <= left_ + static_cast<float>(width_) && top_ <= fy &&
                        fy <= top_ + static_cast<float>(height_);
    // An arrow goes to the Away face when the pointer leaves the bar, unless the thumb is being
    // dragged, and back to Normal when the pointer re-enters.
    for (Part arrow : {Part::kUpArrow, Part::kDownArrow}) {
        if (inside && states_[arrow].State == PartState::Away)
            GoTo(arrow, PartState::Normal);
        else if (!inside && !dragging_ && states_[arrow].State != PartState::Away)
            GoTo(arrow, PartState::Away);
    }
    return Horizontal() ? MouseInHorizontal(X, y, IsClick, MouseDown) : MouseInVertical(X, y, IsClick, MouseDown);
}

// The end of a call that got past the arrows: Value back into 0..Max.
int16_t UI_clsScrollBar::Finish(int16_t v0) {
    // Finish reports 1 when Value differs from its value at the start of the call. The arrow paths
    // return 0 before reaching it, even when they have stepped Value.
    if (value_ < 0) value_ = 0;
    if (value_ > max_) value_ = max_;
    return value_ != v0 ? 1 : 0;
}

namespace {

bool Within(float v, float low, float high) { return low <= v && v <= high; }
bool Between(float v, float low, float high) { return low < v && v < high; }

}  // namespace

int16_t UI_clsScrollBar::MouseInVertical(int32_t X, int32_t y, bool IsClick, bool MouseDown) {
    const int16_t v0 = value_;
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow];
    const float fx = static_cast<float>(X), fy = static_cast<float>(y);
    const float bottom = top_ + static_cast<float>(height_);

    // A pending wheel notch, taken while the owner allows it.
    if (MouseWheel && UIState.WheelY > 0) {
        UIState.WheelX = 0;
        UIState.WheelY = 0;
        // For travel 148, a wheel step of 3 and Max 10, the thumb moves 44.4 pixels and Value
        // moves 3.
        const double step = double{trackLength_} * wheelValue_ / max_;
        if (value_ > 0 && !UIState.WheelWay) {
            thumbPos_ = static_cast<float>(thumbPos_ - step);
            AddToValue(-wheelValue_);
        } else if (value_ < max_ && UIState.WheelWay) {
            thumbPos_ = static_cast<float>(thumbPos_ + step);
            AddToValue(wheelValue_);
        }
        ClampVertical(false);
    }

    if (Within(fx, left_, left_ + static_cast<float>(up.Width)) &&
        Within(fy, top_, top_ + static_cast<float>(up.Height))) {
        GoTo(Part::kUpArrow, PartState::Hover);
        // While the thumb is being dragged, a press over the arrow does not step.
        if (MouseDown && !dragging_) {
            GoTo(Part::kUpArrow, PartState::Pressed);
            Repeat(-1);
            ClampVertical(false);
        } else {
            // Hovering without pressing resets the repeat, so the next press steps at once.
            repeatCount_ = 0;
            holdFlag_ = false;
        }
        // Only the up arrow's path pulls a negative value back to 0 before returning.
        if (value_ < 0) value_ = 0;
        return 0;
    }
    // Leaving the up arrow gives it back its Normal face.
    if (states_[Part::kUpArrow].State == PartState::Hover || states_[Part::kUpArrow].State == PartState::Pressed)
        GoTo(Part::kUpArrow, PartState::Normal);

    // The down arrow's box is anchored to the bar's bottom edge.
    if (Within(fx, left_, left_ + static_cast<float>(down.Width)) &&
        Within(fy, bottom - static_cast<float>(down.Height), bottom)) {
        GoTo(Part::kDownArrow, PartState::Hover);
        if (MouseDown && !dragging_) {
            GoTo(Part::kDownArrow, PartState::Pressed);
            Repeat(+1);
            ClampVertical(true);
        } else {
            repeatCount_ = 0;
            holdFlag_ = false;
        }
        return 0;
    }
    if (states_[Part::kDownArrow].State == PartState::Hover ||
        states_[Part::kDownArrow].State == PartState::Pressed)
        GoTo(Part::kDownArrow, PartState::Normal);

    return ThumbAndTrack(v0, X, y, IsClick, MouseDown);
}

int16_t UI_clsScrollBar::MouseInHorizontal(int32_t X, int32_t y, bool IsClick, bool MouseDown) {
    const int16_t v0 = value_;
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow];
    const float fx = static_cast<float>(X), fy = static_cast<float>(y);
    const float right = left_ + static_cast<float>(width_);

    // The arrows lie with their height along the bar; a drag does not stop their repeat.
    struct Arrow {
        Part part;
        float x0, x1, y1;
        int d;
    };
    const Arrow arrows[2] = {
        {Part::kUpArrow, left_, left_ + static_cast<float>(up.Height), top_ + static_cast<float>(up.Width), -1},
        {Part::kDownArrow, right - static_cast<float>(down.Height), right, top_ + static_cast<float>(down.Width), +1},
    };
    // The first arrow under the pointer returns, so while the pointer is on the up arrow the down
    // arrow's face is not restored.
    for (const Arrow& a : arrows) {
        if (Within(fx, a.x0, a.x1) && Within(fy, top_, a.y1)) {
            GoTo(a.part, PartState::Hover);
            if (MouseDown) {
                GoTo(a.part, PartState::Pressed);
                Repeat(a.d);
                ClampHorizontal();
            } else {
                repeatCount_ = 0;
                holdFlag_ = false;
            }
            return 0;
        }
        if (states_[a.part].State == PartState::Hover || states_[a.part].State == PartState::Pressed)
            GoTo(a.part, PartState::Normal);
    }

    return ThumbAndTrack(v0, X, y, IsClick, MouseDown);
}

// Where the pointer is, along and across the bar, for the thumb and the track.
bool UI_clsScrollBar::OnThumb(float fx, float fy) const {
    const TextureInfo& thumb = parts_[Part::kThumb];
    if (Horizontal())
        return Within(fx, thumbPos_, thumbPos_ + static_cast<float>(thumb.Width)) &&
               Within(fy, top_, top_ + static_cast<float>(thumb.Height));
    return Within(fx, left_, left_ + static_cast<float>(thumb.Width)) &&
           Within(fy, thumbPos_, thumbPos_ + static_cast<float>(thumb.Height));
}

// The track before or after the thumb, edges excluded; across a vertical bar
// as wide as the up arrow, across a horizontal one as high as the track.
bool UI_clsScrollBar::OnTrack(float fx, float fy) const {
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow], &thumb = parts_[Part::kThumb];
    if (Horizontal()) {
        const float right = left_ + static_cast<float>(width_);
        return Between(fy, top_, top_ + static_cast<float>(parts_[Part::kTrack].Height)) &&
               (Between(fx, left_ + static_cast<float>(up.Width), thumbPos_) ||
                Between(fx, thumbPos_ + static_cast<float>(thumb.Width), right - static_cast<float>(down.Width)));
    }
    const float bottom = top_ + static_cast<float>(height_);
    return Between(fx, left_, left_ + static_cast<float>(up.Width)) &&
           (Between(fy, top_ + static_cast<float>(up.Height), thumbPos_) ||
            Between(fy, thumbPos_ + static_cast<float>(thumb.Height), bottom - static_cast<float>(down.Height)));
}

// The steps after the arrows, the same for both orientations: the thumb's face
// and a press on it, the drag, the track, then the end correction.
int16_t UI_clsScrollBar::ThumbAndTrack(int16_t v0, int32_t X, int32_t y, bool IsClick, bool MouseDown) {
    const float fx = static_cast<float>(X), fy = static_cast<float>(y);
    // A press on the thumb starts a drag that continues while the button stays down, even after
    // the pointer leaves the thumb.
    if (OnThumb(fx, fy)) {
        GoTo(Part::kThumb, PartState::Hover);
        if (MouseDown) {
            dragging_ = true;
            GoTo(Part::kThumb, PartState::Pressed);
        }
    } else if (states_[Part::kThumb].State != PartState::Normal) {
        GoTo(Part::kThumb, PartState::Normal);
    }

    // Releasing the button ends the drag and the hold.
    if (!MouseDown) {
        dragging_ = false;
        holdFlag_ = false;
    }
    // Clearing holdFlag_ outside a drag makes the next drag record a fresh grab offset.
    if (!dragging_)
        holdFlag_ = false;
    else if (Horizontal())
        DragHorizontal(X);
    else
        DragVertical(y);

    if (OnTrack(fx, fy)) {
        GoTo(Part::kTrack, MouseDown ? PartState::Pressed : PartState::Hover);
        // Only a click, not a held button, jumps the thumb to a track position.
        if (IsClick) Horizontal() ? ClickTrackHorizontal(X) : ClickTrackVertical(y);
    } else if (states_[Part::kTrack].State != PartState::Normal) {
        GoTo(Part::kTrack, PartState::Normal);
    }
    return Finish(v0);
}

// The thumb follows the pointer's y, keeping the distance at which it was
// grabbed. A bar without travel (its length not beyond arrows and thumb)
// changes nothing.
void UI_clsScrollBar::DragVertical(int32_t y) {
    // The first drag call stores the distance from the thumb's top to the pointer: a thumb at 40
    // grabbed at 50 gives 10.
    if (!holdFlag_) {
        holdFlag_ = true;
        grabOffset_ = num::CLng(static_cast<float>(y) - thumbPos_);
    }
    const float low = top_ + static_cast<float>(parts_[Part::kUpArrow].Height);
    const float high = top_ + static_cast<float>(height_ - parts_[Part::kDownArrow].Height) -
                       static_cast<float>(parts_[Part::kThumb].Height);
    // The thumb moves only while it lies between the ends and the bar has travel.
    if (trackLength_ > 0 && Within(thumbPos_, low, high)) {
        // With offset 10 and the pointer at 80, the target is 70.
        const float target = static_cast<float>(int64_t{y} - grabOffset_);
        if (target < low) {
            thumbPos_ = low;
            value_ = 0;
        } else if (target <= high) {
            if (thumbPos_ != target) {
                thumbPos_ = target;
                // Measured from the thumb's own height, as the bar always did.
                value_ = NearestInt16(double{thumbPos_ - top_ - static_cast<float>(parts_[Part::kThumb].Height)} *
                                      max_ / trackLength_);
            }
        } else {
            thumbPos_ = high;
            value_ = max_;
        }
    }
    // While dragging, the bar is redrawn from here unless the grab offset is 0.
    if (grabOffset_ != 0) Render();
}

void UI_clsScrollBar::DragHorizontal(int32_t X) {
    if (!holdFlag_) {
        holdFlag_ = true;
        grabOffset_ = num::CLng(static_cast<float>(X) - thumbPos_);
    }
    const float upW = static_cast<float>(parts_[Part::kUpArrow].Width);
    const float thumbW = static_cast<float>(parts_[Part::kThumb].Width);
    const float right = left_ + static_cast<float>(width_);
    if (trackLength_ > 0 &&
        Within(thumbPos_, left_ + upW, right - static_cast<float>(parts_[Part::kDownArrow].Width) - thumbW)) {
        thumbPos_ = static_cast<float>(int64_t{X} - grabOffset_);
        // Value is taken before the position is clamped and may fall outside 0..Max; Finish brings
        // it back.
        value_ = NearestInt16(double{thumbPos_ - left_ - thumbW} * max_ / trackLength_);
        if (thumbPos_ < left_ + upW)
            thumbPos_ = left_ + upW;
        else if (thumbPos_ > right - upW - thumbW)
            thumbPos_ = right - upW - thumbW;
    }
    Render();
}

// A click on the track centres the thumb on the pointer and takes Value from there.
void UI_clsScrollBar::ClickTrackVertical(int32_t y) {
    if (trackLength_ <= 0) return;
    const int32_t thumbH = parts_[Part::kThumb].Height;
    // The thumb is centred on the pointer: y 100 with a 20-pixel thumb places it at 90.
    thumbPos_ = static_cast<float>(int64_t{y} - thumbH / 2);
    // For top 0, Max 10 and travel 148: (90 - 20) * 10 / 148 = 4.73, which rounds to 5.
    const int16_t v = NearestInt16(double{thumbPos_ - top_ - static_cast<float>(thumbH)} * max_ / trackLength_);
    value_ = std::clamp<int16_t>(v, 0, max_);
    // Value 0 or Max then snaps the thumb to that end.
    ClampVertical(false);
}

void UI_clsScrollBar::ClickTrackHorizontal(int32_t X) {
    if (trackLength_ <= 0) return;
    const TextureInfo &up = parts_[Part::kUpArrow], &thumb = parts_[Part::kThumb];
    thumbPos_ = static_cast<float>(int64_t{X} - thumb.Width / 2);
    const int16_t v = NearestInt16(double{thumbPos_ - left_ - static_cast<float>(thumb.Width)} * max_ / trackLength_);
    value_ = std::clamp<int16_t>(v, 0, max_);
    // The low end is tested against the arrow's height and placed by its width.
    const float high = left_ + static_cast<float>(width_ - up.Width - thumb.Width);
    if (thumbPos_ < left_ + static_cast<float>(up.Height) || value_ == 0) {
        thumbPos_ = left_ + static_cast<float>(up.Width);
        dragging_ = false;
    } else if (thumbPos_ > high || value_ == max_) {
        thumbPos_ = high;
        dragging_ = false;
    }
}

// ---- drawing --------------------------------------------------------------------------------------

void UI_clsScrollBar::Render() {
    if (!visible_) return;
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow], &thumb = parts_[Part::kThumb],
                      &track = parts_[Part::kTrack];
    // Each part is drawn whole, from texel (0, 0), untinted.
    auto draw = [](const TextureInfo& p, float x, float y, float kx, float ky) {
        DrawSprite(p.Texture, 0, 0, static_cast<float>(p.Width), static_cast<float>(p.Height), x, y, kx, ky, 0,
                   kOpaqueWhite, 0);
    };
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    if (!Horizontal()) {
        // The track is stretched along the bar. A zero-sized track is skipped rather than divided
        // by.
        if (track.Height > 0) draw(track, left_, top_, 1, H / static_cast<float>(track.Height));
        // Arrows and thumb are centred across the track: a 20-wide track and a 16-wide arrow give
        // an offset of 2.
        draw(up, left_ + static_cast<float>(track.Width - up.Width) / 2, top_, 1, 1);
        draw(down, left_ + static_cast<float>(track.Width - down.Width) / 2, top_ + H - static_cast<float>(down.Height),
             1, 1);
        draw(thumb, left_ + static_cast<float>(track.Width - thumb.Width) / 2, thumbPos_, 1, 1);
    } else {
        if (track.Width > 0) draw(track, left_, top_, W / static_cast<float>(track.Width), 1);
        draw(up, left_, top_ + static_cast<float>(track.Height - up.Height) / 2, 1, 1);
        draw(down, left_ + W - static_cast<float>(down.Width), top_ + static_cast<float>(track.Height - down.Height) / 2,
             1, 1);
        draw(thumb, thumbPos_, top_ + static_cast<float>(track.Height - thumb.Height) / 2, 1, 1);
    }
}

// ---- creation and release ----------------------------------------------------------------------------

void UI_clsScrollBar::SetDefaults(int16_t style) {
    // Value starts equal to Max, so a new bar's thumb rests at the far end.
    visible_ = true;
    ChangePerClick = 1;
    max_ = 10;
    value_ = 10;
    wheelValue_ = 1;
    style_ = style;
    alpha_ = 255;
}

// Size and thumb of a bar made from files or bitmaps: the thumb at the end
// (Value = Max). Along a horizontal bar the parts' heights are added.
void UI_clsScrollBar::SizeFromParts() {
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow], &thumb = parts_[Part::kThumb];
    if (!Horizontal()) {
        width_ = up.Width;
        // The length fits both arrows and two thumbs, leaving travel for exactly one thumb. With
        // arrows 16 and a thumb 20, the height is 72, the travel 20, and the thumb starts 36
        // pixels down.
        height_ = up.Height + down.Height + 2 * thumb.Height;
        trackLength_ = static_cast<float>(height_ - up.Height - down.Height - thumb.Height);
        thumbPos_ = top_ + static_cast<float>(height_ - down.Height - thumb.Height);
    } else {
        height_ = up.Width;
        width_ = up.Height + down.Height + 2 * thumb.Height;
        trackLength_ = static_cast<float>(width_ - up.Width - down.Width - thumb.Width);
        thumbPos_ = left_ + static_cast<float>(width_ - down.Width - thumb.Width);
    }
}

void UI_clsScrollBar::Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                             const std::string& ScrollSlot, int16_t Style, bool AlphaBlend) {
    SetDefaults(Style);
    left_ = top_ = 0;
    width_ = height_ = 0;
    IsAlphaBlend = AlphaBlend;
    const std::string* paths[4] = {&ScrollTop, &ScrollBot, &ScrollMid, &ScrollSlot};
    // The four paths fill parts_[0] to parts_[3] in argument order, each with the same colour key.
    // SizeFromParts then reads them through Part's indices.
    for (int k = 0; k < 4; ++k) parts_[k] = LoadTextureFromFile(*paths[k], UIDevice, D3DColorARGB(255, 255, 0, 255));
    SizeFromParts();
}

void UI_clsScrollBar::CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot,
                               int16_t Style) {
    SetDefaults(Style);
    left_ = top_ = 0;
    width_ = height_ = 0;
    FIBITMAP* bitmaps[4] = {ScrollTop, ScrollBot, ScrollMid, ScrollSlot};
    for (int k = 0; k < 4; ++k) {
        TextureInfo& p = parts_[k];
        p.Texture = DibToTexture(bitmaps[k], p.Width, p.Height);
    }
    // The size, travel and thumb come from the parts' Width and Height as they stand after the
    // conversion.
    SizeFromParts();
}

void UI_clsScrollBar::CreateFromSkin(const std::string& SkinName, const std::string& UpButtonName,
                                     const std::string& DownButtonName, const std::string& RollButtonName,
                                     const std::string& SlotButtonName, int16_t Style) {
    const std::string* names[4] = {&UpButtonName, &DownButtonName, &RollButtonName, &SlotButtonName};
    // An empty skin name skips the search. Only the first skin with a matching name is searched,
    // and an empty part name matches no style.
    for (size_t s = 0; !SkinName.empty() && s < Skins.size(); ++s) {
        if (Skins[s].Name != SkinName) continue;
        skinIndex_ = static_cast<int16_t>(s);
        // Every style is compared, so of two styles with one name the later wins.
        for (int i = 1; i <= kButtonStyles; ++i) {
            const SkinButtonStyle& style = Skins[s].Buttons[static_cast<size_t>(i)];
            for (int k = 0; k < 4; ++k) {
                if (names[k]->empty() || style.Name != *names[k]) continue;
                TextureInfo& p = parts_[k];
                const bool arrow = k == Part::kUpArrow || k == Part::kDownArrow;
                p.Texture = style.Texture[arrow ? 1 : 0];
                p.Width = style.Width[0];
                p.Height = style.Height[0];
                // A non-zero style index is what lets GoTo change this part's face later.
                states_[k] = {static_cast<int16_t>(i), arrow ? PartState::Away : PartState::Normal};
            }
        }
        break;
    }
    // The travel and thumb position are not set here. The Width, Height, Value or Max setters
    // compute them.
    SetDefaults(Style);
    skinName_ = SkinName;
    // The four part names are kept joined by '|'.
    scrollBarName_ = UpButtonName + "|" + DownButtonName + "|" + RollButtonName + "|" + SlotButtonName;
    const TextureInfo &up = parts_[Part::kUpArrow], &down = parts_[Part::kDownArrow], &thumb = parts_[Part::kThumb];
    if (!Horizontal()) {
        width_ = up.Width;
        height_ = up.Height + down.Height + 2 * thumb.Height;
    } else {
        // Without a width on the up arrow, the thumb's height sets the bar's height.
        height_ = up.Width > 0 ? up.Height : thumb.Height;
        width_ = up.Width + down.Width + 2 * thumb.Width;
    }
}

void UI_clsScrollBar::Delete() {
    for (TextureInfo& p : parts_) {
        // Each part's logged texture memory is subtracted before its texture is reset.
        if (UIState.LogOn) SubTextureMemory(p.Texture);
        p.Texture.reset();
    }
}
