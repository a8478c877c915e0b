// Skinned scroll bar: two arrows, a track and a thumb, vertical (Style 0) or
// horizontal (any other Style). It holds a position Value in 0..Max and shows
// it as the thumb's place along the track.
//
// The owner creates the bar, places and sizes it (Left, Top, and Height for a
// vertical or Width for a horizontal bar), sets Max, then Value and
// WheelValue; every frame it calls MouseIn and Render and reads Value back.
// MouseIn answers 1 only when the thumb, the track or the wheel changed Value
// in that call (also when its final correction moves a Value the owner set out
// of range); owners compare Value with their own copy after every call.
//
// Properties whose let side does more than store are accessor pairs
// (Max() / Max(v)); plain stored properties are public fields.
//
// Sections: parts and states | UI_clsScrollBar: state and input | how it looks |
//           how it is built
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

struct FIBITMAP;

// ---- parts and states ---------------------------------------------------------------------

namespace scrollbar {

// The four parts, in drawing-table order.
enum Part : int { kUpArrow = 0, kDownArrow = 1, kThumb = 2, kTrack = 3 };

// A part's face state; each selects one piece of the part's Button style.
enum class PartState : int16_t { Normal = 0, Hover = 1, Pressed = 2, Away = 3 };

struct PartStyle {
    int16_t StyleIndex = 0;  // index in the skin's Buttons table; 0: no state faces
    PartState State = PartState::Normal;
};

}  // namespace scrollbar

// ---- UI_clsScrollBar ---------------------------------------------------------------------------

class UI_clsScrollBar {
public:
    UI_clsScrollBar() = default;
    ~UI_clsScrollBar();
    UI_clsScrollBar(UI_clsScrollBar&&) = default;
    UI_clsScrollBar& operator=(UI_clsScrollBar&&) = default;

    // ---- state and input ----

    bool Visible() const { return visible_; }
    void Visible(bool value) { visible_ = value; }

    // Positions to the nearest whole number. Moving a horizontal bar (Style 1)
    // sideways or a vertical one up or down carries the thumb along.
    int32_t Left() const;
    int32_t Top() const;
    void Left(int32_t value);
    void Top(int32_t value);

    // The length lets act only along the bar (Width for Style 1, Height for
    // Style 0): at least 60, the thumb's travel recomputed and the thumb placed.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void Width(int32_t value);
    void Height(int32_t value);

    // The get lowers a stored Value above Max to Max first. The let stores
    // (lowered to Max, a negative value kept), raises a Max of 0 to 1 and
    // places the thumb.
    int16_t Value();
    void Value(int16_t value);

    int16_t Max() const { return max_; }
    // Values below 1 become 1; Value follows a smaller Max; the thumb is placed.
    void Max(int16_t value);

    // The step of a wheel notch. Negative values and values above Max become 1,
    // so an owner sets Max first.
    int16_t WheelValue() const { return wheelValue_; }
    void WheelValue(int16_t value);

    // The orientation is fixed by the creation; the let does nothing.
    int16_t Style() const { return style_; }
    void Style(int16_t) {}

    const std::string& SkinName() const { return skinName_; }
    // The four style names of CreateFromSkin joined by "|", in part order.
    const std::string& ScrollBarName() const { return scrollBarName_; }

    // Alpha := Trans modulo 256 (remainder with the sign of Trans); not drawn.
    void SetTransparency(int16_t Trans);

    // One frame of pointer and wheel input; see the file comment for the result.
    int16_t MouseIn(int32_t X, int32_t y, bool IsClick, bool MouseDown);

    // ---- how it looks ----

    // Track (stretched over the whole length), arrows, thumb.
    void Render();

    // ---- how it is built ----

    // From four image files; opaque magenta is transparent.
    void Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                const std::string& ScrollSlot, int16_t Style, bool AlphaBlend = false);
    // From four image-library bitmaps, which stay the caller's.
    void CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot, int16_t Style);
    // From four Button styles of a loaded skin; the arrows start with their
    // away face. Left, Top and the thumb placement are kept: the owner's length
    // let computes the travel.
    void CreateFromSkin(const std::string& SkinName, const std::string& UpButtonName,
                        const std::string& DownButtonName, const std::string& RollButtonName,
                        const std::string& SlotButtonName, int16_t Style = 0);

    // Releases the part textures (a skin keeps its own).
    void Delete();

    // ---- plain stored properties ----

    int16_t ChangePerClick = 0;  // the step of one arrow repeat
    bool MouseWheel = false;     // the owner lets this bar take the pending wheel notch
    int32_t AlphaColor = 0;
    bool IsAlphaBlend = false;
    int16_t Zorder = 0;

    // ---- read-only views (owners and tests) ----

    float ThumbPos() const { return thumbPos_; }
    float TrackLength() const { return trackLength_; }
    int16_t Alpha() const { return alpha_; }
    const TextureInfo& PartInfo(scrollbar::Part part) const { return parts_[part]; }
    scrollbar::PartState PartStateOf(scrollbar::Part part) const { return states_[part].State; }

private:
    bool Horizontal() const { return style_ != 0; }
    void SetDefaults(int16_t style);
    void SizeFromParts();
    void PlaceThumb();
    void ClampThumb();
    void GoTo(scrollbar::Part part, scrollbar::PartState state);
    void AddToValue(int32_t delta);
    void Repeat(int d);
    void ClampVertical(bool setValue);
    void ClampHorizontal();
    int16_t MouseInVertical(int32_t X, int32_t y, bool IsClick, bool MouseDown);
    int16_t MouseInHorizontal(int32_t X, int32_t y, bool IsClick, bool MouseDown);
    bool OnThumb(float fx, float fy) const;
    bool OnTrack(float fx, float fy) const;
    int16_t ThumbAndTrack(int16_t v0, int32_t X, int32_t y, bool IsClick, bool MouseDown);
    void DragVertical(int32_t y);
    void DragHorizontal(int32_t X);
    void ClickTrackVertical(int32_t y);
    void ClickTrackHorizontal(int32_t X);
    int16_t Finish(int16_t v0);

    std::array<TextureInfo, 4> parts_{};
    std::array<scrollbar::PartStyle, 4> states_{};
    int16_t skinIndex_ = 0;
    std::string skinName_, scrollBarName_;
    bool visible_ = false;
    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    int16_t value_ = 0, max_ = 0, wheelValue_ = 0, style_ = 0, alpha_ = 0;
    float trackLength_ = 0;
    float thumbPos_ = 0;
    // Pointer state of MouseIn.
    int64_t repeatCount_ = 0;
    bool holdFlag_ = false;
    int32_t grabOffset_ = 0;
    bool dragging_ = false;
};
