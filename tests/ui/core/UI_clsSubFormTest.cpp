// The stand-alone panel: hidden until shown, built from a skin panel, a ready
// texture or nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "SkinBitmaps.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "support/EngineSupport.h"
#include "support/TempDir.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsSubForm.h"
#include "ui/core/UI_modSkin.h"

namespace {

class SubFormTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        Skins.clear();
        Skins.emplace_back();
        SkinInfo& skin = Skins.emplace_back();
        skin.Name = 'T';
        // A three-piece panel 5 high: ends 2 wide, middle 3 wide.
        SkinStyle& bar = skin.Others[1];
        bar.Name = "Bar";
        for (int k = 0; k < 3; ++k) {
            bar.Piece[k] = skin_test::Solid(k == 1 ? 3 : 2, 5, 0xFF3060C0u);
            bar.Width[k] = static_cast<int16_t>(k == 1 ? 3 : 2);
            bar.Height[k] = 5;
        }
    }
    void TearDown() override {
        UnLoadSkin();
        ToolkitFixture::TearDown();
    }
};

}  // namespace

TEST_F(SubFormTest, SkinPanelTextureAndDropping) {
    UI_clsSubForm panel;
    panel.CreateFromSkin("T", "Bar", 30, 40);
    ASSERT_NE(panel.Texture(), nullptr);
    ASSERT_NE(panel.SubFormDIB(), nullptr);
    EXPECT_EQ(panel.Width, 30);
    EXPECT_EQ(panel.Height, 5);  // a three-piece panel is as high as its piece 0
    EXPECT_EQ(panel.SkinName, "T");
    EXPECT_EQ(panel.SubFormName, "Bar");

    panel.Left = 4;
    panel.Top = 6;
    {
        ScopedDeviceCallLog rec;
        panel.Render();  // new panels are hidden
        EXPECT_TRUE(rec.Log.SpriteDraws.empty());
        panel.Visible = true;
        panel.Render();
        ASSERT_EQ(rec.Log.SpriteDraws.size(), 1u);
        const SpriteDrawCall& d = rec.Log.SpriteDraws[0];
        EXPECT_EQ(d.Texture, panel.Texture());
        EXPECT_EQ(d.Src.right, 30);
        EXPECT_EQ(d.Src.bottom, 5);
        EXPECT_FLOAT_EQ(d.Translation.x, 4);
        EXPECT_FLOAT_EQ(d.Translation.y, 6);
        EXPECT_EQ(d.Color, 0xFFFFFFFFu);
    }

    // A name that matches nothing keeps the texture and bitmap but stores the names.
    const TexturePtr kept = panel.Texture();
    panel.CreateFromSkin("T", "missing", 10, 10);
    EXPECT_EQ(panel.Texture(), kept);
    EXPECT_EQ(panel.Width, 30);
    EXPECT_EQ(panel.SubFormName, "missing");

    // An empty style name drops the texture; the bitmap stays with the panel.
    panel.CreateFromSkin("T", "", 10, 10);
    EXPECT_EQ(panel.Texture(), nullptr);
    EXPECT_NE(panel.SubFormDIB(), nullptr);

    // A ready texture: its size is what the caller says, the names go.
    TexturePtr ready = D3DXCreateTexture(UIDevice, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    panel.CreateFromTexture(ready, 8, 3);
    EXPECT_EQ(panel.Texture(), ready);
    EXPECT_EQ(panel.Height, 3);
    EXPECT_EQ(panel.SkinName, "");
    EXPECT_EQ(panel.SubFormName, "");
}

TEST_F(SubFormTest, EnginePictureKeepsTheSizeTheCallerSet) {
    testing_support::TempDir pics;
    const std::string oldRoot = engine::PictureRoot();
    engine::SetPictureRoot(pics.str());
    std::filesystem::create_directories(pics / "3");
    ASSERT_TRUE(testing_support::WritePng(pics / "3" / "7.png", 4, 4, std::vector<uint32_t>(16, 0xFF8020A0u)));
    const DevicePtr oldDevice = objEngineDevice;
    const auto oldD3DX = objEngineD3DX;
    objEngineDevice = UIDevice;
    objEngineD3DX = UID3DX;

    UI_clsSubForm panel;
    panel.CreateFromSkin("T", "Bar", 30, 40);
    panel.CreateFromJE(3, 7);
    UI_clsSubForm bare;
    bare.CreateFromJE(3, 7);
    engine::SetPictureRoot(oldRoot);
    objEngineDevice = oldDevice;
    objEngineD3DX = oldD3DX;
    ASSERT_NE(panel.Texture(), nullptr);
    EXPECT_EQ(panel.Texture()->Width(), 4);
    EXPECT_EQ(panel.Width, 30);  // sizes are the caller's, not the picture's
    EXPECT_EQ(panel.Height, 5);
    EXPECT_EQ(panel.SkinName, "");
    EXPECT_EQ(panel.SubFormName, "");

    // Without a size nothing is drawn.
    ASSERT_NE(bare.Texture(), nullptr);
    bare.Visible = true;
    ScopedDeviceCallLog rec;
    bare.Render();
    EXPECT_TRUE(rec.Log.SpriteDraws.empty());
    bare.Width = bare.Height = 4;
    bare.Render();
    EXPECT_EQ(rec.Log.SpriteDraws.size(), 1u);
}
