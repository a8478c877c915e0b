// Unchanged frames: a frame that repeats the one on the screen is neither
// drawn nor presented; any change to its calls, states or texels draws it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/D3D8.h"

namespace {

// kGrey is what every drawn frame clears to and kGreen is what Smudge paints between frames, so
// the pixel at (0,0) tells a drawn second frame from a skipped one.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kGrey = 0xFF404040u;

// Two Draw calls with equal Frames issue the same calls, states and texture, which is what makes
// the second a repeat.
struct Frame {
    float x = 4;                           // where the sprite goes
    bool quad = false;                     // a vertex-coloured quad after it
    bool additive = false;                 // the quad blends additively
};

class UnchangedFrames : public ::testing::Test {
public:
    // The table test calls this again for each case, so every case starts on a new 32x16 device
    // with skipping on, no earlier frame and a red texture.
    void SetUp() override {
        dev = Direct3DDevice8::CreateOffscreen(32, 16);
        ASSERT_TRUE(dev);
        dev->SetSkipUnchangedFrames(true);
        sprite = D3DXCreateSprite(dev);
        texture = D3DXCreateTexture(dev, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
        Fill(texture, kRed);
    }

    // Writes the texels directly, without a lock; the cases show that this alone still makes the
    // next frame count as changed.
    static void Fill(const TexturePtr& t, uint32_t colour) {
        for (auto& px : t->MutablePixels()) px = colour;
    }

    // One whole frame from BeginScene to Present; the 4x4 sprite at x=4, y=2 never covers (0,0),
    // so that pixel shows only the grey clear.
    void Draw(const Frame& f) {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0);
        const D3DVECTOR2 at{f.x, 2};
        sprite->Draw(texture, nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFFu);
        if (f.quad) {
            dev->SetVertexShader(D3DFVF_TLVERTEX);
            dev->SetTexture(0, nullptr);
            // The additive case adds the quad's colour, scaled by its alpha, onto the target; the
            // other case replaces the target with it.
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, f.additive ? -1 : 0);
            dev->SetRenderState(D3DRS_SRCBLEND, f.additive ? D3DBLEND_SRCALPHA : D3DBLEND_ONE);
            dev->SetRenderState(D3DRS_DESTBLEND, f.additive ? D3DBLEND_ONE : D3DBLEND_ZERO);
            // The quad spans x 20 to 24 and y 8 to 12 as a two-triangle strip, away from the
            // sprite, so pixel (21,9) sees only the quad over the clear.
            const D3DTLVERTEX q[4] = {{20, 12, 0, 1, kBlue, 0, 0, 1}, {20, 8, 0, 1, kBlue, 0, 0, 0},
                                      {24, 12, 0, 1, kBlue, 0, 1, 1}, {24, 8, 0, 1, kBlue, 0, 1, 0}};
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(D3DTLVERTEX));
        }
        dev->EndScene();
        dev->Present(nullptr, nullptr, 0, nullptr);
    }

    // Paints the target outside any frame: a frame that is not drawn leaves this.
    void Smudge() { dev->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0); }

    DevicePtr dev;
    SpritePtr sprite;
    TexturePtr texture;
};

TEST_F(UnchangedFrames, OnlyARepeatedFrameIsLeftUndrawn) {
    struct Case {
        const char* name;
        // Edits the fixture or the frame between the first and the second Draw.
        std::function<void(UnchangedFrames&, Frame&)> change;  // between the two frames
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"the same calls", [](UnchangedFrames&, Frame&) {}, false},
        {"the sprite moved", [](UnchangedFrames&, Frame& f) { f.x = 10; }, true},
        {"a quad added", [](UnchangedFrames&, Frame& f) { f.quad = true; }, true},
        {"the texels changed", [](UnchangedFrames& t, Frame&) { Fill(t.texture, kBlue); }, true},
        {"the texels written through a lock",
         [](UnchangedFrames& t, Frame&) {
             D3DLOCKED_RECT lr;
             t.texture->LockRect(0, lr, nullptr, 0);
             static_cast<uint32_t*>(lr.pBits)[0] = kBlue;
             t.texture->UnlockRect(0);
         },
         true},
        {"another texture with the same texels",
         [](UnchangedFrames& t, Frame&) {
             t.texture = D3DXCreateTexture(t.dev, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
             Fill(t.texture, kRed);
         },
         true},
        {"the window lost its contents", [](UnchangedFrames& t, Frame&) { t.dev->InvalidateFrame(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding per case stops one case's frame from being the repeat seen by the next.
        SetUp();
        Frame f;
        Draw(f);
        // Green is left only if the second frame never touches the target.
        Smudge();
        c.change(*this, f);
        // The counter is read just before the second frame, so the difference is 1 only when that
        // frame is skipped.
        const int64_t skipped = dev->FramesSkipped();
        Draw(f);
        EXPECT_EQ(dev->FramesSkipped() - skipped, c.drawn ? 0 : 1);
        // A drawn frame covers the smudge; a skipped one never touched the target.
        EXPECT_EQ(dev->ReadPixel(0, 0), c.drawn ? kGrey : kGreen);
    }
}

// The blend states are the only change, while the draw calls stay the same.
TEST_F(UnchangedFrames, AStateChangeOfARepeatedCallDrawsTheFrame) {
    Frame f;
    f.quad = true;
    Draw(f);
    Draw(f);
    // The identical second frame is the one skipped.
    EXPECT_EQ(dev->FramesSkipped(), 1);
    f.additive = true;
    Smudge();
    Draw(f);
    EXPECT_EQ(dev->FramesSkipped(), 1);
    // The grey and blue channels never overlap, so grey plus blue equals their bitwise OR.
    EXPECT_EQ(dev->ReadPixel(21, 9), kBlue | kGrey);  // added onto the grey
}

// The texture is refilled between two draws in one frame; each draw keeps the texels it had when
// it was called.
TEST_F(UnchangedFrames, ATextureChangedAfterItWasDrawnShowsItsEarlierTexelsThere) {
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0);
    const D3DVECTOR2 first{2, 2}, second{20, 2};
    sprite->Draw(texture, nullptr, nullptr, nullptr, 0.0f, &first, 0xFFFFFFFFu);
    Fill(texture, kBlue);
    sprite->Draw(texture, nullptr, nullptr, nullptr, 0.0f, &second, 0xFFFFFFFFu);
    dev->EndScene();
    dev->Present(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(dev->ReadPixel(3, 3), kRed);
    EXPECT_EQ(dev->ReadPixel(21, 3), kBlue);
    EXPECT_EQ(dev->FramesSkipped(), 0);
}

// While the frame is held, ReadPixel already sees the sprite at (3,3) and the clear at (20,3).
TEST_F(UnchangedFrames, ReadingTheTargetInsideAFrameSeesItsDrawingSoFar) {
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kGrey, 1.0f, 0);
    const D3DVECTOR2 at{2, 2};
    sprite->Draw(texture, nullptr, nullptr, nullptr, 0.0f, &at, 0xFFFFFFFFu);
    EXPECT_EQ(dev->ReadPixel(3, 3), kRed);
    EXPECT_EQ(dev->ReadPixel(20, 3), kGrey);
    dev->EndScene();
    dev->Present(nullptr, nullptr, 0, nullptr);
}

// A negative primitive count and a null texture throw at the call itself, not later at EndScene or
// Present.
TEST_F(UnchangedFrames, ABadCallFailsAtOnceWhileTheFrameIsHeld) {
    dev->BeginScene();
    dev->SetVertexShader(D3DFVF_TLVERTEX);
    EXPECT_THROW(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, -1, nullptr, sizeof(D3DTLVERTEX)), D3DError);
    EXPECT_THROW(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu), D3DError);
    dev->EndScene();
    dev->Present(nullptr, nullptr, 0, nullptr);
}

}  // namespace
