// Unchanged frames: the drawing of a scene is recorded instead of done, and
// Present draws and shows it only when it differs from the frame on the
// screen. A hall at rest then costs its controls' own work and no pixels.
//
// Sections: switching | recording | drawing what was held | the frame's end
#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/D3D8Context.h"

using namespace engine::detail;

// ---- switching ----------------------------------------------------------------------

void Direct3DDevice8::SetSkipUnchangedFrames(bool on) {
    if (on) {
        // Turning the switch on again keeps the existing hold, so the frame on the screen and the
        // skip count survive repeated calls.
        if (!hold_) hold_ = std::make_unique<FrameHold>();
        return;
    }
    if (!hold_) return;
    // Turning off draws whatever the open frame has recorded but not drawn, so none of its drawing
    // is lost. It then drops the context's holder, so later texture changes no longer call back
    // into this device.
    DrawHeldCalls();
    if (ctx_->holder == this) ctx_->holder = nullptr;
    hold_.reset();
}

void Direct3DDevice8::InvalidateFrame() {
    // The next FinishHeldFrame then finds shownValid false and draws and shows the frame, even
    // when it equals the one recorded as shown.
    if (hold_) hold_->shownValid = false;
}

int64_t Direct3DDevice8::FramesSkipped() const { return hold_ ? hold_->skipped : 0; }

// This is true only while a held frame is open, from OpenHeldFrame to FinishHeldFrame. Outside
// that span Clear and DrawPrimitiveUP draw at once.
bool Direct3DDevice8::Holding() const { return hold_ && hold_->open; }

void Direct3DTexture8::BeforeChange() {
    // Zero means no held frame has marked this texture. Comparing with the context's current frame
    // number ignores marks left by frames that have already finished. Replaying before the texels
    // change lets the recorded calls see the texels they were given. The version bump below makes
    // the next recording differ from the shown frame.
    if (heldFrame_ != 0) {
        // A held frame that draws this texture shows it as it was when drawn.
        if (auto ctx = ctx_.lock(); ctx && ctx->holder && ctx->heldFrame == heldFrame_) ctx->holder->DrawHeldCalls();
        heldFrame_ = 0;
    }
    ++version_;
}

namespace {

// This returns an offset rather than a pointer because later appends may reallocate the byte
// vector. The offset stays valid after that.
size_t Append(HeldFrame& frame, const void* bytes, size_t size) {
    const size_t at = frame.data.size();
    const auto* p = static_cast<const unsigned char*>(bytes);
    frame.data.insert(frame.data.end(), p, p + size);
    return at;
}

}  // namespace

// ---- recording ------------------------------------------------------------------------
// Each call keeps what decides its pixels; a texture by its serial and the
// version of its texels, and the texture itself until the frame is drawn.

namespace {

// The serial and version together catch both a different texture and changed texels. A null
// texture is pushed too, so textures[i] always pairs with calls[i]. Clear passes frame 0, and
// nothing is marked for it.
HeldCall& NewCall(FrameHold& hold, HeldCall::Kind kind, const TexturePtr& texture, uint64_t frame) {
    HeldCall& call = hold.current.calls.emplace_back();
    call.kind = kind;
    if (texture) {
        call.textureSerial = texture->Serial();
        call.textureVersion = texture->Version();
        texture->HeldBy(frame);
    }
    hold.textures.push_back(texture);
    return call;
}

}  // namespace

void Direct3DDevice8::HoldSprite(const TexturePtr& texture, const RECT* srcRect, const D3DVECTOR2* scaling,
                                 const D3DVECTOR2* rotationCenter, float rotation, const D3DVECTOR2* translation,
                                 D3DCOLOR color) {
    FrameHold& h = *hold_;
    HeldCall& call = NewCall(h, HeldCall::Kind::Sprite, texture, ctx_->heldFrame);
    call.color = color;
    // Bits 1, 2, 4 and 8 record which optional arguments were given, so replay passes null for the
    // same ones. Fields not given stay zero, so equal calls compare equal under the defaulted ==.
    if (srcRect) call.flags |= 1, call.src[0] = srcRect->left, call.src[1] = srcRect->top,
                 call.src[2] = srcRect->right, call.src[3] = srcRect->bottom;
    if (scaling) call.flags |= 2, call.vectors[0] = scaling->x, call.vectors[1] = scaling->y;
    if (rotationCenter) call.flags |= 4, call.vectors[2] = rotationCenter->x, call.vectors[3] = rotationCenter->y;
    if (translation) call.flags |= 8, call.vectors[4] = translation->x, call.vectors[5] = translation->y;
    call.vectors[6] = rotation;
    // Once the frame is drawn as it comes, each later sprite is drawn at once but still recorded,
    // so the whole frame becomes the shown one.
    if (h.drawnNow) DrawSpriteNow(*this, texture, srcRect, scaling, rotationCenter, rotation, translation, color);
}

void Direct3DDevice8::Clear(int32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float /*z*/,
                            int32_t /*stencil*/) {
    if (Holding()) {
        FrameHold& h = *hold_;
        HeldCall& call = NewCall(h, HeldCall::Kind::Clear, nullptr, 0);
        call.flags = flags;
        call.color = color;
        // A count of zero or less, or null rectangles, records dataSize 0, which replay treats as
        // a whole-target clear. For example, three rectangles store 48 bytes.
        if (count > 0 && rects) {
            call.dataSize = sizeof(RECT) * static_cast<size_t>(count);
            call.dataBegin = Append(h.current, rects, call.dataSize);
        }
        if (!h.drawnNow) return;
    }
    ClearNow(count, rects, flags, color);
}

void Direct3DDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, int32_t primitiveCount, const void* vertices,
                                      int32_t stride) {
    const int32_t count = CheckPrimitive(type, primitiveCount, vertices, stride);
    // CheckPrimitive runs before this test, so a bad call fails whether held or not. A call with
    // zero primitives is neither recorded nor drawn.
    if (primitiveCount == 0) return;
    if (Holding()) {
        FrameHold& h = *hold_;
        HeldCall& call = NewCall(h, HeldCall::Kind::Primitive, texture_, ctx_->heldFrame);
        call.type = type;
        call.count = primitiveCount;
        call.stride = stride;
        call.fvf = fvf_;
        // The data holds 32 render states and 32 stage states (256 bytes), then the vertex count ×
        // stride bytes of vertices. Equal vertices drawn under different states therefore compare
        // unequal.
        call.dataBegin = Append(h.current, renderStates_, sizeof renderStates_);
        Append(h.current, stageStates_, sizeof stageStates_);
        Append(h.current, vertices, static_cast<size_t>(count) * static_cast<size_t>(stride));
        call.dataSize = h.current.data.size() - call.dataBegin;
        if (!h.drawnNow) return;
    }
    DrawPrimitiveNow(type, primitiveCount, vertices, stride);
}

// ---- drawing what was held ------------------------------------------------------------

void Direct3DDevice8::DrawHeldCalls() {
    // A frame that is not open, or is already drawn, returns here, so the recorded calls are
    // replayed at most once.
    if (!hold_ || !hold_->open || hold_->drawnNow) return;
    FrameHold& h = *hold_;
    // Later calls of this frame are drawn as they come (and still recorded).
    h.drawnNow = true;
    const unsigned char* data = h.current.data.data();
    for (size_t i = 0; i < h.current.calls.size(); ++i) {
        const HeldCall& call = h.current.calls[i];
        const TexturePtr& texture = h.textures[i];
        switch (call.kind) {
            case HeldCall::Kind::Clear: {
                if (call.dataSize == 0) {
                    ClearNow(0, nullptr, call.flags, call.color);
                    break;
                }
                for (size_t at = 0; at < call.dataSize; at += sizeof(RECT)) {
                    RECT r;
                    // The bytes carry no alignment for RECT, so each rectangle is copied out and
                    // cleared on its own.
                    std::memcpy(&r, data + call.dataBegin + at, sizeof r);
                    ClearNow(1, &r, call.flags, call.color);
                }
                break;
            }
            case HeldCall::Kind::Primitive: {
                // The device's states as they were at the call, then back.
                int32_t rs[32], ts[32];
                std::copy(std::begin(renderStates_), std::end(renderStates_), rs);
                std::copy(std::begin(stageStates_), std::end(stageStates_), ts);
                const int32_t fvf = fvf_;
                TexturePtr current = std::move(texture_);
                const unsigned char* at = data + call.dataBegin;
                std::memcpy(renderStates_, at, sizeof renderStates_);
                std::memcpy(stageStates_, at + sizeof renderStates_, sizeof stageStates_);
                fvf_ = call.fvf;
                texture_ = texture;
                try {
                    DrawPrimitiveNow(static_cast<D3DPRIMITIVETYPE>(call.type), call.count,
                                     at + sizeof renderStates_ + sizeof stageStates_, call.stride);
                } catch (...) {
                    std::copy(rs, rs + 32, renderStates_);
                    std::copy(ts, ts + 32, stageStates_);
                    fvf_ = fvf;
                    texture_ = std::move(current);
                    throw;
                }
                std::copy(rs, rs + 32, renderStates_);
                std::copy(ts, ts + 32, stageStates_);
                fvf_ = fvf;
                texture_ = std::move(current);
                break;
            }
            case HeldCall::Kind::Sprite: {
                const RECT src{call.src[0], call.src[1], call.src[2], call.src[3]};
                const D3DVECTOR2 scaling{call.vectors[0], call.vectors[1]};
                const D3DVECTOR2 centre{call.vectors[2], call.vectors[3]};
                const D3DVECTOR2 translation{call.vectors[4], call.vectors[5]};
                DrawSpriteNow(*this, texture, call.flags & 1 ? &src : nullptr, call.flags & 2 ? &scaling : nullptr,
                              call.flags & 4 ? &centre : nullptr, call.vectors[6],
                              call.flags & 8 ? &translation : nullptr, call.color);
                break;
            }
        }
    }
}

// ---- the frame's end ---------------------------------------------------------------------

void Direct3DDevice8::OpenHeldFrame() {
    if (!hold_ || hold_->open) return;
    hold_->open = true;
    hold_->drawnNow = false;
    ctx_->holder = this;
    // Each opened frame gets a fresh number, starting at 1. Marks left on textures by earlier
    // frames then no longer match in BeforeChange.
    ++ctx_->heldFrame;
}

bool Direct3DDevice8::FinishHeldFrame() {
    FrameHold& h = *hold_;
    // The output size is part of the comparison, so a resized window makes the frame differ and be
    // drawn.
    OutputSize(h.current.outputW, h.current.outputH);
    // A frame counts as unchanged only if none of it was drawn yet, the screen still holds the
    // shown frame, and calls, bytes and size all match. A frame drawn early must always be shown.
    const bool unchanged = !h.drawnNow && h.shownValid && h.current == h.shown;
    if (!unchanged) DrawHeldCalls();
    h.open = false;
    h.drawnNow = false;
    if (ctx_->holder == this) ctx_->holder = nullptr;
    // After the swap, the recorded frame becomes the shown one. The old shown frame is emptied for
    // reuse as the next recording, and clearing the textures releases the references held for
    // drawing.
    std::swap(h.current, h.shown);
    h.current.calls.clear();
    h.current.data.clear();
    h.textures.clear();
    h.shownValid = true;
    if (unchanged) ++h.skipped;
    // True tells the caller that the frame was drawn and must be shown; false counts it as
    // skipped.
    return !unchanged;
}
