// Sections: UI_clsLouver: state and input | notices | how it looks: fade, scroll,
//           push | the scroll strip | how it is built
#include "ui/controls/UI_clsLouver.h"

#include <algorithm>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/Clock.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

// Rim colour of the Fade text; Srcoll pieces use RimColor instead.
constexpr int32_t kFadeRim = D3DColorARGB(255, 55, 55, 55);
// A message of 120 characters becomes pieces of 50, 50 and 20 characters laid end to end.
constexpr int kPieceChars = 50;    // characters of one scroll piece
// At most one move per Render call, however long the gap, so the strip's pace in time also depends
// on the frame rate.
constexpr int64_t kScrollStep = 10;  // ms between two moves of the strip
constexpr int64_t kRiseStep = 30;    // ms between two rise steps
constexpr int64_t kFadeStep = 100;   // ms between two Push fade steps

int64_t Now() { return platform::Clock::Now(); }

// Clears texture stage 0 so the quad shows only its vertex colours, then draws the four corners as
// a two-triangle strip.
void DrawQuad(const UIVertex (&quad)[4]) {
    UIDevice->SetTexture(0, nullptr);
    UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
}

// The next ring slot, 1 after 100.
int16_t NextSlot(int16_t slot) { return slot >= UI_clsLouver::kSlots ? 1 : static_cast<int16_t>(slot + 1); }

}  // namespace

// ---- UI_clsLouver: state and input ----------------------------------------------------------------

UI_clsLouver::UI_clsLouver() : pieces_(1) {}

UI_clsLouver::~UI_clsLouver() { Delete(); }

void UI_clsLouver::Left(int32_t value) {
    if (value == left_) return;
    left_ = value;
    // Only the Push label's x follows here; its y is set again on every Push Render from Top and
    // the rise offset.
    PushLabel().Left(static_cast<float>(int64_t{value} + 10));
    if (IsFrame) BuildFrame();
}

void UI_clsLouver::Top(int32_t value) {
    if (value == top_) return;
    top_ = value;
    if (IsFrame) BuildFrame();
}

// Only stores the mode and times; the phase starts when OpenLouver gives a message.
void UI_clsLouver::Fade(int32_t FadeInTime, int32_t FadeOutTime, int32_t DelayTime) {
    mode_ = kLouverFade;
    fadeInTime_ = FadeInTime;
    fadeOutTime_ = FadeOutTime;
    delayTime_ = DelayTime;
}

void UI_clsLouver::Srcoll(int32_t speed) {
    mode_ = kLouverScroll;
    speed_ = speed;
}

void UI_clsLouver::Push(int32_t DelayTime) {
    UI_clsLabel& label = PushLabel();
    label.Create();
    backAlpha_ = 100;
    label.Left(static_cast<float>(int64_t{left_} + 10));
    label.Top(static_cast<float>(int64_t{top_} + 10));
    label.Width(static_cast<float>(int64_t{Width} - 20));
    delayTime_ = DelayTime;
    mode_ = kLouverPush;
    IsFrame = true;
    // The starting rise step that OpenLouver copies; each rise adds 1 before moving.
    speed_ = 1;
    state_ = 1;
    BuildPushFrame(left_, top_);
}

UI_clsLabel& UI_clsLouver::PushLabel() {
    if (!pushLabel_) pushLabel_ = std::make_unique<UI_clsLabel>();
    return *pushLabel_;
}

// ---- notices ----------------------------------------------------------------------------------------

void UI_clsLouver::OpenLouver(const std::string& Msg, int32_t /*color*/, int32_t /*color1*/) {
    // Returns before the clock or Visible is touched, so a running banner carries on undisturbed.
    if (Msg.empty()) return;
    elapsed_ = 0;
    startTime_ = Now();
    Visible = true;
    switch (mode_) {
        case kLouverFade: {
            // One fade message at a time: the previous texture is released and the new one
            // replaces it in element 0.
            ReleasePieces();
            int32_t w = 0, h = 0;
            pieces_[0].Texture = TextToTexture(Msg, FontName, fontSize, fontcolor, w, h, false, false, false,
                                               IsRimFont, false, kFadeRim);
            textWidth_ = w;
            textHeight_ = h;
            state_ = 1;
            break;
        }
        case kLouverScroll:
            if (Msg.find('\0') == std::string::npos) {
                // Advance first, then write; a full ring overwrites the slot it reaches.
                ringWrite_ = NextSlot(ringWrite_);
                At(ring_, ringWrite_ - 1) = Msg;
            } else {
                // "g" Chr(0) "text": g must name a group 0..9; any other number
                // (also one too large for any integer) drops the notice.
                const std::vector<std::string> parts = text::Split(Msg, std::string(1, '\0'));
                const double g = num::RoundHalfEven(num::Val(parts[0]));
                if (!(g >= 0 && g <= 9)) return;
                // Group 7 owns elements 70 to 79; the message takes the first empty one, and when
                // all ten are taken it replaces element 70.
                const size_t first = static_cast<size_t>(g) * 10;
                size_t slot = first;
                while (slot < first + 10 && !groupSlots_[slot].empty()) ++slot;
                if (slot == first + 10) slot = first;
                groupSlots_[slot] = parts[1];
                ++groupCount_;
            }
            // A strip that is already running keeps scrolling; the new message waits until it has
            // left.
            state_ = 1;
            break;
        case kLouverPush:
            backAlpha_ = 150;
            edgeAlpha_ = 255;
            state_ = 1;
            // With Push having set speed_ to 1, the box's first rise is 2 pixels.
            pushStep_ = num::CInt(static_cast<double>(speed_));
            pushOffset_ = 0;
            PushLabel().SetTransparency(255);
            PushLabel().caption(Msg + "<n>");
            break;
        default:
            break;
    }
}

// ---- how it looks: fade, scroll, push ---------------------------------------------------------------

void UI_clsLouver::Render(bool bLostDevice) {
    if (!Visible) return;
    switch (mode_) {
        case kLouverFade: RenderFade(bLostDevice); break;
        case kLouverScroll: RenderScroll(bLostDevice); break;
        case kLouverPush: RenderPush(bLostDevice); break;
        default: break;
    }
}

// Also stores the result in elapsed_, which the fade formulas read just after the call.
int64_t UI_clsLouver::Elapsed() {
    elapsed_ = Now() - startTime_;
    return elapsed_;
}

void UI_clsLouver::Hide() {
    state_ = 0;
    elapsed_ = 0;
    startTime_ = Now();
    Visible = false;
}

void UI_clsLouver::DrawFrame(bool bLostDevice) {
    if (!bLostDevice && IsFrame && UIRenderFlag != 0) DrawQuad(frameVertices_);
}

void UI_clsLouver::RenderFade(bool bLostDevice) {
    DrawFrame(bLostDevice);
    auto nextPhase = [&](int16_t next) {
        state_ = next;
        elapsed_ = 0;
        startTime_ = Now();
    };
    switch (state_) {
        case 1:
            // Example: fadeInTime_ 500 and 250 ms elapsed give 255 / 500 × 250 = 127.5, so alpha
            // 128. A fadeInTime_ of 0 fails the test at once and goes to the hold without
            // dividing.
            if (Elapsed() < fadeInTime_) {
                DrawFadeText(num::CLng(255.0 / fadeInTime_ * static_cast<double>(elapsed_)), bLostDevice);
            } else {
                nextPhase(2);
                DrawFadeText(255, bLostDevice);
            }
            break;
        case 2:
            // The last hold frame still draws at full alpha; fade-out starts on the next Render.
            if (Elapsed() >= delayTime_) nextPhase(3);
            DrawFadeText(255, bLostDevice);
            break;
        case 3:
            if (Elapsed() < fadeOutTime_) {
                // Example: fadeOutTime_ 1000 and 250 ms elapsed give (1 − 0.25) × 255 = 191.25, so
                // alpha 191.
                DrawFadeText(num::CLng((1 - static_cast<double>(elapsed_) / fadeOutTime_) * 255), bLostDevice);
            } else {
                Hide();
            }
            break;
        default:
            break;
    }
}

void UI_clsLouver::DrawFadeText(int32_t alpha, bool bLostDevice) {
    if (bLostDevice) return;
    // Centred: with Width 400 and a text 100 wide, x is left + 150.
    const float x = static_cast<float>(left_) + static_cast<float>(int64_t{Width} - textWidth_) / 2;
    const float y = static_cast<float>(top_) + static_cast<float>(int64_t{Height} - textHeight_) / 2;
    DrawSprite(pieces_[0].Texture, 0, 0, static_cast<float>(textWidth_), static_cast<float>(textHeight_), x, y, 1, 1,
               0, D3DColorARGB(alpha, 255, 255, 255), 0);
}

void UI_clsLouver::RenderScroll(bool bLostDevice) {
    DrawFrame(bLostDevice);
    if (state_ != 1) return;
    if (Elapsed() >= kScrollStep) {
        startTime_ = Now();
        stripX_ -= speed_;
        // Element 0 is skipped: it only anchors the first piece at the right edge and is never
        // drawn.
        for (size_t i = 1; i < pieces_.size(); ++i) pieces_[i].X -= speed_;
    }
    // stripX_ is the first piece's left edge, so the strip shows while stripX_ + textWidth_ is
    // past the left edge; an empty strip counts as already gone.
    if (stripX_ > -textWidth_) {
        if (bLostDevice) return;
        const float y = static_cast<float>(top_) + static_cast<float>(stripY_);
        for (size_t i = 1; i < pieces_.size(); ++i) {
            const LouverPiece& p = pieces_[i];
            // A piece starting inside is cut at the right edge: Width 400, X 350 and a piece 120
            // wide draw 50 pixels.
            if (p.X >= 0 && p.X < Width) {
                const int32_t w = std::min(Width - p.X, p.Width);
                DrawSprite(p.Texture, 0, 0, static_cast<float>(w), static_cast<float>(p.Height),
                           static_cast<float>(left_ + p.X), y, 1, 1, 0, -1, 0);
            } else if (p.X < 0 && p.X + p.Width > 0) {
                // A piece across the left edge is drawn from pixel −X of its texture: X −30 and
                // width 120 draw 90 pixels.
                const int32_t w = std::min(p.Width + p.X, Width);
                DrawSprite(p.Texture, static_cast<float>(-p.X), 0, static_cast<float>(w), static_cast<float>(p.Height),
                           static_cast<float>(left_), y, 1, 1, 0, -1, 0);
            }
        }
        return;
    }
    // The strip has left the banner: the next message, or hide.
    if (!At(ring_, ringRead_ - 1).empty()) {
        // Even with a ring message waiting, RebuildTexture takes a group message first while one
        // waits and IsLoop is off.
        RebuildTexture();
    } else if (!IsLoop) {
        // Walks the ring once from the read position, also checking group element i on pass i; the
        // first hit builds the next strip and a round with nothing hides the banner. In loop mode
        // an empty slot does nothing.
        for (size_t i = 0; i < kSlots; ++i) {
            ringRead_ = NextSlot(ringRead_);
            if (!At(ring_, ringRead_ - 1).empty() || !groupSlots_[i].empty()) {
                RebuildTexture();
                return;
            }
        }
        Hide();
    }
}

void UI_clsLouver::RenderPush(bool bLostDevice) {
    switch (state_) {
        case 3:
            // From 150 and 255 the edge alpha decides: 255 − 21 × 12 = 3, so the 22nd step hides
            // the box, the back alpha then at 45.
            if (Elapsed() >= kFadeStep) {
                startTime_ = Now();
                if (backAlpha_ - 5 <= 0 || edgeAlpha_ - 12 <= 0) {
                    Hide();
                } else {
                    backAlpha_ = static_cast<int16_t>(backAlpha_ - 5);
                    edgeAlpha_ = static_cast<int16_t>(edgeAlpha_ - 12);
                    PushLabel().SetTransparency(edgeAlpha_);
                }
            }
            break;
        case 2:
            // The clock is not restarted, so the hold counts from the last rise step, and with a
            // delay of 100 ms or more the first fade step comes on the next Render.
            if (Elapsed() >= delayTime_) state_ = 3;
            break;
        case 1:
            // Example with Height 40 and a first step of 1: the offset goes −2, −5, −9, −14, −20,
            // −27, −35, −44, and the last is clamped to −40.
            if (Elapsed() >= kRiseStep) {
                startTime_ = Now();
                pushStep_ = num::CInt(static_cast<double>(pushStep_) + 1);
                pushOffset_ = num::CInt(static_cast<double>(pushOffset_) - pushStep_);
            }
            if (pushOffset_ <= -static_cast<int64_t>(Height)) {
                state_ = 2;
                pushOffset_ = num::CInt(-static_cast<double>(Height));
            }
            break;
        default:
            break;
    }
    // Box, edges and label are placed again every frame from the current offset.
    BuildPushFrame(left_, top_ + pushOffset_);
    DrawFrame(bLostDevice);
    if (!bLostDevice && UIRenderFlag != 0)
        for (const auto& edge : edgeQuads_) DrawQuad(edge);
    PushLabel().Top(static_cast<float>(int64_t{top_} + pushOffset_ + 10));
    if (!bLostDevice) PushLabel().Render();
}

// ---- the scroll strip -------------------------------------------------------------------------------

// The next message becomes the strip, starting at the banner's right edge.
void UI_clsLouver::RebuildTexture() {
    // Element 0 stays at x = Width with no width, so the first piece starts at the banner's right
    // edge.
    ReleasePieces();
    pieces_[0].X = Width;
    textWidth_ = 0;
    bool taken = false;
    if (groupCount_ >= 1 && !IsLoop) {
        // Takes the highest non-empty group element, so group 9 goes before group 0.
        for (size_t s = kSlots; s >= 1; --s) {
            std::string& slot = groupSlots_[s - 1];
            if (slot.empty()) continue;
            const std::string text = std::move(slot);
            // The moved-from string is cleared so the slot counts as empty again.
            slot.clear();
            --groupCount_;
            CutIntoPieces(text);
            taken = true;
            break;
        }
    }
    if (!taken) {
        std::string& slot = At(ring_, ringRead_ - 1);
        CutIntoPieces(slot);
        // In loop mode the message stays and the read position holds, so the same message scrolls
        // again.
        if (!IsLoop) {
            slot.clear();
            ringRead_ = NextSlot(ringRead_);
        }
    }
    stripX_ = Width;
    // Piece 1 is centred vertically; with no pieces the offset is Height.
    stripY_ = pieces_.size() < 2 ? Height : num::CLng((static_cast<double>(Height) - pieces_[1].Height) / 2);
    state_ = 1;
}

void UI_clsLouver::CutIntoPieces(const std::string& message) {
    const int length = text::Len(message);
    for (int start = 1; start <= length; start += kPieceChars) {
        LouverPiece piece;
        piece.Texture = TextToTexture(text::Mid(message, start, kPieceChars), FontName, fontSize, fontcolor,
                                      piece.Width, piece.Height, false, false, false, IsRimFont, false, RimColor);
        const LouverPiece& before = pieces_.back();
        piece.X = before.X + before.Width;
        textWidth_ += piece.Width;
        pieces_.push_back(std::move(piece));
    }
}

// ---- how it is built --------------------------------------------------------------------------------

void UI_clsLouver::Create(int32_t Left, int32_t Top, int32_t Width, int32_t Height, bool IsFrame) {
    left_ = Left;
    top_ = Top;
    this->Width = Width;
    this->Height = Height;
    // Every Create resets font, colour, speed and mode, overwriting settings made before it.
    FontName = "宋体";
    fontSize = 16;
    fontcolor = D3DColorARGB(255, 255, 0, 255);
    frameColor_ = D3DColorARGB(100, 0, 0, 0);
    speed_ = 200;
    mode_ = kLouverScroll;
    // 0 so the first NextSlot gives slot 1, where ringRead_ already points.
    ringWrite_ = 0;
    ringRead_ = 1;
    // A false IsFrame leaves a frame switched on earlier.
    if (IsFrame) {
        this->IsFrame = true;
        BuildFrame();
    }
}

void UI_clsLouver::BuildFrame() {
    SetQuadVertices(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(Width),
                    static_cast<float>(Height), frameColor_, frameColor_, frameColor_, frameColor_, frameVertices_, 1,
                    1);
}

void UI_clsLouver::BuildPushFrame(int32_t x, int32_t y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float w = static_cast<float>(Width), h = static_cast<float>(Height);
    const int32_t back = D3DColorARGB(backAlpha_, 0, 0, 0);
    SetQuadVertices(fx, fy, w, h, back, back, back, back, frameVertices_, 1, 1);
    const int32_t edge = D3DColorARGB(edgeAlpha_, 155, 155, 0);
    // Each edge is 2 pixels thick and centred on a border, one pixel outside and one inside.
    const float rects[4][4] = {{fx, fy - 1, w, 2}, {fx, fy + h - 1, w, 2}, {fx - 1, fy, 2, h}, {fx + w - 1, fy, 2, h}};
    for (int k = 0; k < 4; ++k)
        SetQuadVertices(rects[k][0], rects[k][1], rects[k][2], rects[k][3], edge, edge, edge, edge, edgeQuads_[k], 1,
                        1);
}

void UI_clsLouver::ReleasePieces() {
    for (LouverPiece& p : pieces_) {
        if (p.Texture && UIState.LogOn) SubTextureMemory(p.Texture);
        p.Texture.reset();
    }
    pieces_.resize(1);
}

void UI_clsLouver::Delete() {
    ReleasePieces();
    if (pushLabel_) pushLabel_->Delete();
    for (std::string& s : ring_) s.clear();
    for (std::string& s : groupSlots_) s.clear();
}
