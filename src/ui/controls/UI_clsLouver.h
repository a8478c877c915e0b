// Announcement banner: short notices over a hall window, in one of three modes.
//
//   Fade    one message at a time, centred: fades in, holds, fades out, hides.
//   Srcoll  messages scroll right to left, cut into pieces of 50 characters.
//           Plain messages wait in a ring of 100 slots; a message "g" Chr(0)
//           "text" waits in group g (0 to 9, ten slots each) and comes first,
//           the highest slot first. A group outside 0..9 drops the message.
//   Push    the message in a label inside a framed box that rises by the
//           banner's height, holds, then fades in 21 steps and hides.
//
// All timing compares the clock with the start of the current phase inside
// Render; nothing advances while the banner is hidden.
//
// Sections: records | UI_clsLouver: state and input | how it looks | how it is built
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsLabel;

// ---- records --------------------------------------------------------------------------------

// One text texture of the banner.
struct LouverPiece {
    TexturePtr Texture;
    int32_t X = 0;  // Srcoll: left edge relative to the banner's Left
    int32_t Width = 0, Height = 0;
};

enum LouverMode : int16_t { kLouverFade = 1, kLouverScroll = 2, kLouverPush = 3 };

// ---- UI_clsLouver --------------------------------------------------------------------------------

class UI_clsLouver {
public:
    static constexpr int kSlots = 100;  // ring slots, and group slots (ten groups of ten)

    UI_clsLouver();
    ~UI_clsLouver();
    UI_clsLouver(const UI_clsLouver&) = delete;
    UI_clsLouver& operator=(const UI_clsLouver&) = delete;

    // ---- state and input ----

    bool Visible = false;
    bool IsLoop = false;     // Srcoll: the current ring message again and again, groups ignored
    bool IsFrame = false;    // draw the frame (setting it does not rebuild the frame)
    bool IsRimFont = false;

    // A changed Left also moves the Push label; with the frame on, Left and
    // Top rebuild the frame quad.
    int32_t Left() const { return left_; }
    void Left(int32_t value);
    int32_t Top() const { return top_; }
    void Top(int32_t value);
    // Stored for the next text; the frame is not rebuilt.
    int32_t Width = 0, Height = 0;
    std::string FontName;
    int16_t fontSize = 0;
    int32_t fontcolor = 0;
    int32_t RimColor = 0;

    void Fade(int32_t FadeInTime, int32_t FadeOutTime, int32_t DelayTime);
    void Srcoll(int32_t speed);
    // Push mode; nothing shows until OpenLouver.
    void Push(int32_t DelayTime);

    // Shows or queues a notice; "" does nothing. The colours are not used.
    void OpenLouver(const std::string& Msg, int32_t color = 0, int32_t color1 = 0);

    // ---- how it looks ----

    // Advances the phase and draws; with bLostDevice the phase advances but nothing is drawn.
    void Render(bool bLostDevice);

    // ---- how it is built ----

    // Rectangle and defaults: Srcoll mode, "宋体" 16 magenta, frame ARGB(100, 0, 0, 0), speed 200.
    void Create(int32_t Left, int32_t Top, int32_t Width, int32_t Height, bool IsFrame);
    // Releases the textures and the label's, and empties every message slot.
    void Delete();

    // ---- read-only views ----

    int16_t Mode() const { return mode_; }
    int16_t State() const { return state_; }
    int32_t Speed() const { return speed_; }
    const std::vector<LouverPiece>& Pieces() const { return pieces_; }
    int32_t TextWidth() const { return textWidth_; }
    int32_t StripX() const { return stripX_; }
    int32_t StripY() const { return stripY_; }
    int16_t RingWrite() const { return ringWrite_; }
    int16_t RingRead() const { return ringRead_; }
    // Slot s (1 to 100) is element s - 1.
    const std::array<std::string, kSlots>& Ring() const { return ring_; }
    const std::array<std::string, kSlots>& GroupSlots() const { return groupSlots_; }
    int32_t GroupCount() const { return groupCount_; }
    int16_t PushOffset() const { return pushOffset_; }
    int16_t BackAlpha() const { return backAlpha_; }
    int16_t EdgeAlpha() const { return edgeAlpha_; }
    const UIVertex* FrameVertices() const { return frameVertices_; }
    // The Push label, made on first use.
    UI_clsLabel& PushLabel();

private:
    void BuildFrame();
    void BuildPushFrame(int32_t x, int32_t y);
    void DrawFrame(bool bLostDevice);
    void ReleasePieces();
    void RebuildTexture();
    void CutIntoPieces(const std::string& text);
    void Hide();
    int64_t Elapsed();
    void RenderFade(bool bLostDevice);
    void RenderScroll(bool bLostDevice);
    void RenderPush(bool bLostDevice);
    void DrawFadeText(int32_t alpha, bool bLostDevice);

    UIVertex frameVertices_[4];
    UIVertex edgeQuads_[4][4];  // top, bottom, left, right
    int16_t mode_ = 0;
    int32_t left_ = 0, top_ = 0;
    int32_t frameColor_ = 0;
    int32_t speed_ = 0;
    int32_t fadeInTime_ = 0, fadeOutTime_ = 0, delayTime_ = 0;
    std::vector<LouverPiece> pieces_;
    int32_t textWidth_ = 0, textHeight_ = 0;
    int32_t stripX_ = 0, stripY_ = 0;
    int64_t elapsed_ = 0, startTime_ = 0;
    int16_t state_ = 0;
    int16_t pushOffset_ = 0;
    std::unique_ptr<UI_clsLabel> pushLabel_;
    int16_t pushStep_ = 0;
    int16_t backAlpha_ = 0, edgeAlpha_ = 0;
    int16_t ringWrite_ = 0, ringRead_ = 0;
    std::array<std::string, kSlots> ring_;
    std::array<std::string, kSlots> groupSlots_;
    int32_t groupCount_ = 0;
};
