// The toolkit root: the device states of the render pass, the fonts InitDX
// and CreateFont register, the start and the teardown, scale and debug lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RuntimeError.h"
#include "engine/RAzozodOz.h"
#include "platform/CaptionRegistry.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessageBus.h"
#include "platform/WindowSystem.h"
#include "support/TempDir.h"
#include "ui/core/AllocationCounter.h"
#include "ui/core/ToolkitFixture.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_modMouseEvents.h"
#include "ui/core/UI_modSkin.h"

namespace {

using RenderPassTest = ToolkitFixture;

// BeginRender and EndRender are checked against the exact sequence of device calls, so reordering,
// adding or dropping a state change in either breaks the equality. The recorder is scoped, so it
// logs only the calls made inside this test.
TEST_F(RenderPassTest, BeginAndEndSetTheDeviceStatesInOrder) {
    ScopedDeviceCallLog rec;
    objUIInit.BeginRender();
    const std::vector<std::string> begin = {
        "BeginScene()",
        "SetVertexShader(452)",
        "SetRenderState(27,-1)",
        "SetRenderState(19,5)",
        "SetRenderState(20,6)",
        "SetTextureStageState(0,5,2)",
        "SetTextureStageState(0,6,0)",
        "SetTextureStageState(0,4,4)",
        "SetTextureStageState(0,2,2)",
        "SetTextureStageState(0,3,0)",
        "SetTextureStageState(0,1,4)",
        "SetRenderState(9,2)",
    };
    EXPECT_EQ(rec.Log.Calls, begin);
    // The states reach the device.
    EXPECT_EQ(UIDevice->GetRenderState(D3DRS_ALPHABLENDENABLE), -1);
    // Reading the values back from the device, not only from the log, shows that the recorded
    // calls took effect.
    EXPECT_EQ(UIDevice->GetVertexShader(), D3DFVF_TLVERTEX);

    // The log is cleared between the passes so the second comparison holds EndRender's calls
    // alone.
    rec.Log.Calls.clear();
    objUIInit.EndRender();
    const std::vector<std::string> end = {
        "SetRenderState(27,0)",
        "SetRenderState(19,2)",
        "SetRenderState(20,1)",
        "EndScene()",
    };
    EXPECT_EQ(rec.Log.Calls, end);
    EXPECT_EQ(UIDevice->GetRenderState(D3DRS_ALPHABLENDENABLE), 0);
    // None of EndRender's four calls is a texture stage call, so the stage value read here is the
    // one BeginRender left.
    EXPECT_EQ(UIDevice->GetTextureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
}

// EndRender resets only part of the frame input. The wheel flag and WheelY go to zero, and the
// offset from SetUIPosOffset returns to 0,0. WheelX and WheelWay keep the values set here, 3 and
// true.
TEST_F(RenderPassTest, EndRenderClearsTheFrameInputs) {
    UIState.MouseWheel = true;
    UIState.WheelWay = true;
    UIState.WheelX = 3;
    UIState.WheelY = 4;
    objUIInit.SetUIPosOffset(5, 6);
    objUIInit.BeginRender();
    EXPECT_EQ(UIOffsetX, 5);
    objUIInit.EndRender();
    EXPECT_FALSE(UIState.MouseWheel);
    EXPECT_EQ(UIState.WheelY, 0);
    EXPECT_EQ(UIState.WheelX, 3);
    EXPECT_TRUE(UIState.WheelWay);
    EXPECT_EQ(UIOffsetX, 0);
    EXPECT_EQ(UIOffsetY, 0);
}

// The count is taken after a first frame, so the one-off creation of the input-method bar is left
// out. A second frame with the debug lines hidden must then allocate nothing.
TEST_F(RenderPassTest, AFrameWithoutDebugLinesAllocatesNothing) {
    objUIInit.ShowDrawText(false);
    objUIInit.BeginRender();  // the first frame makes the input-method bar
    objUIInit.EndRender();
    const long before = AllocationCount();
    objUIInit.BeginRender();
    objUIInit.EndRender();
    EXPECT_EQ(AllocationCount() - before, 0);
}

// With UIDevice reset, BeginRender raises RuntimeError with kErrObjectNotSet. The empty log shows
// the check comes before the first device call.
TEST_F(RenderPassTest, WithoutADeviceTheRenderPassFailsBeforeAnyCall) {
    UIDevice.reset();
    ScopedDeviceCallLog rec;
    try {
        objUIInit.BeginRender();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), kErrObjectNotSet);
    }
    EXPECT_TRUE(rec.Log.Calls.empty());
}

// A zero X factor is stored as 1, and every other value, negatives included, is kept: (0, 2) gives
// 1 and 2, and (-1, -1) stays -1 on both axes.
TEST_F(RenderPassTest, ScaleZeroBecomesOneAndNegativeScalesStay) {
    objUIInit.SetUIScale(0, 2);
    EXPECT_EQ(UIScaleX, 1);
    EXPECT_EQ(UIScaleY, 2);
    objUIInit.SetUIScale(-1, -1);
    EXPECT_EQ(UIScaleX, -1);
    EXPECT_EQ(UIScaleY, -1);
}

// InitDrawText(3, 10, 50) yields five slots with 1 to 4 filled. Slot i sits at top 50 + 20(i - 1),
// so the tops run 50, 70, 90 and 110.
TEST_F(RenderPassTest, DebugLinesStackTwentyPixelsApartAndTheLastShowsTextureMemory) {
    objUIInit.InitDrawText(3, 10, 50);
    const auto& lines = objUIInit.DebugLinesForTests();
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 1; i <= 4; ++i) {
        ASSERT_TRUE(lines[i]);
        EXPECT_EQ(lines[i]->GetTop(), 50 + 20.0f * static_cast<float>(i - 1));
        EXPECT_EQ(lines[i]->FontName(), "新宋体");
        EXPECT_EQ(lines[i]->Color(), D3DColorARGB(255, 255, 255, 0));
    }
    // 1234567 bytes over 1048576 is about 1.177, which the last line's caption shows as 1.18M
    // after one frame.
    UIState.TextureBytes = 1234567;
    objUIInit.BeginRender();
    objUIInit.EndRender();
    EXPECT_EQ(lines[4]->GetCaption(), "UI纹理大小：1.18M");
    // Index 9 lies past the lines and is ignored without error, while a negative index raises
    // RuntimeError.
    objUIInit.DrawText(9, "ignored");
    EXPECT_THROW(objUIInit.DrawText(-1, "x"), RuntimeError);
    objUIInit.ShowDrawText(false);
}

// ---- InitDX, CreateFont, Unload ----------------------------------------------------------------

class RootLifeTest : public ToolkitFixture {
protected:
    // The window procedure always answers 7, so any other reply shows that a hook installed by
    // InitDX took the message. Sprite and D3DX are reset so that InitDX's creation of them can be
    // observed, and the engine call log starts empty.
    void SetUp() override {
        ToolkitFixture::SetUp();
        platform::MessageBox::Install(box);
        platform::WindowMessageBus::Install(std::make_shared<platform::FakeWindowMessageBus>());
        platform::CaptionRegistry::Install(std::make_shared<platform::FakeCaptionRegistry>());
        window = platform::WindowSystem::Get().CreateWindow({"main", 320, 200, true, false});
        ASSERT_NE(window, nullptr);
        window->SetWindowProc([](int32_t, uint32_t, int32_t, int32_t) { return 7; });
        UISprite.reset();
        UID3DX.reset();
        engine::ClearCallLog();
    }
    // The procedure is detached before the window unloads. The fakes, outer tables and IME factory
    // a test may install are then removed.
    void TearDown() override {
        if (window) {
            window->SetWindowProc(nullptr);
            window->Unload();
        }
        platform::MessageBox::Install(nullptr);
        platform::WindowMessageBus::Install(nullptr);
        platform::CaptionRegistry::Install(nullptr);
        ClearOuterTables();
        UIImeFactory = nullptr;
        ToolkitFixture::TearDown();
    }
    // Only the argument strings of JE_CreateMyFontEx calls are kept, in the order they were
    // logged.
    static std::vector<std::string> FontCalls() {
        std::vector<std::string> out;
        for (const auto& c : engine::CallLog())
            if (c.Name == "JE_CreateMyFontEx") out.push_back(c.Args);
        return out;
    }
    // Builds the thirteen registrations for sizes 8 to 36. For ("/f/simhei.ttf", "黑体") the first
    // is "/f/simhei.ttf,黑体8,8,8", and with zero set each size reads 0, as in
    // "/f/simhei.ttf,黑体0,0,0".
    static std::vector<std::string> Expected(const std::string& file, const std::string& family, bool zero = false) {
        std::vector<std::string> out;
        for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 30, 36}) {
            const std::string n = zero ? "0" : std::to_string(s);
            out.push_back(file + "," + family + n + "," + n + "," + n);
        }
        return out;
    }

    std::shared_ptr<platform::FakeMessageBox> box = std::make_shared<platform::FakeMessageBox>();
    platform::Window* window = nullptr;
};

// Before InitDX, CreateFont still registers all thirteen entries, but every size comes out as 0.
TEST_F(RootLifeTest, CreateFontBeforeInitDXRegistersSizeZero) {
    objUIInit.CreateFont("/f/simhei.ttf", "黑体");
    EXPECT_EQ(FontCalls(), Expected("/f/simhei.ttf", "黑体", true));
}

// UIDevice is cleared first, so the later equality shows InitDX adopts the device passed in. The
// absent font path produces one message box, and the empty family argument yields registrations
// under 宋体.
TEST_F(RootLifeTest, InitDXTakesOverAndRegistersThirteenFontsOfTheFamily) {
    DevicePtr device = UIDevice;
    UIDevice.reset();
    UIRenderFlag = 0;
    objUIInit.InitDX(device, window->hWnd(), "/nonexistent/simsun.ttc", "", "");

    ASSERT_EQ(box->Texts.size(), 1u);
    EXPECT_EQ(box->Texts[0].Text, "字体文件未找到！路径-/nonexistent/simsun.ttc");
    EXPECT_EQ(FontCalls(), Expected("/nonexistent/simsun.ttc", "宋体"));
    EXPECT_EQ(UIDevice, device);
    EXPECT_TRUE(UID3DX);
    EXPECT_TRUE(UISprite);
    EXPECT_EQ(UIhWnd, window->hWnd());
    EXPECT_EQ(UIRenderFlag, -1);
    EXPECT_EQ(UIScaleX, 1);
    EXPECT_FALSE(objUIInit.IMEVisible());
    // Each of these tables holds one entry after InitDX.
    EXPECT_EQ(Skins.size(), 1u);
    EXPECT_EQ(ResTextures.size(), 1u);
    EXPECT_EQ(SpeakFaceTable.size(), 1u);
    // The window is hooked: a lone Enter key-up no longer reaches it.
    EXPECT_EQ(window->SendMessage(platform::WM_KEYUP, 13, 0), 0);
    EXPECT_FALSE(UIState.LogFile);  // no log without SetUILog

    // After InitDX, CreateFont registers the same thirteen sizes with real values instead of
    // zeros.
    engine::ClearCallLog();
    objUIInit.CreateFont("/f/simhei.ttf", "黑体");
    EXPECT_EQ(FontCalls(), Expected("/f/simhei.ttf", "黑体"));
    objUIInit.Unload();
}

// Bytes that are not a font give the same message as an absent path. The comparison with an
// installed font runs only where that file exists, and it expects no message.
TEST_F(RootLifeTest, ADamagedFontFileIsReportedLikeAMissingOne) {
    testing_support::TempDir dir;
    const std::string damaged = (dir / "simsun.ttc").string();
    testing_support::WriteFileBytes(damaged, "not a font");
    objUIInit.InitDX(UIDevice, window->hWnd(), damaged, "", "");
    ASSERT_EQ(box->Texts.size(), 1u);
    EXPECT_EQ(box->Texts[0].Text, "字体文件未找到！路径-" + damaged);
    objUIInit.Unload();

    const char* installed = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    if (!std::filesystem::exists(installed)) return;  // no real font to compare with
    box->Texts.clear();
    objUIInit.InitDX(UIDevice, window->hWnd(), installed, "", "");
    EXPECT_TRUE(box->Texts.empty());
    objUIInit.Unload();
}

// With SetUILog(true) before InitDX, UI.log is written in the directory passed as the last
// argument and starts with "UI Init Now ".
TEST_F(RootLifeTest, UILogIsWrittenOnlyWhenSwitchedOnBeforeInitDX) {
    testing_support::TempDir dir;
    objUIInit.SetUILog(true);
    objUIInit.InitDX(UIDevice, window->hWnd(), "/nonexistent/simsun.ttc", "宋体", dir.str());
    const std::string log = testing_support::ReadFileBytes(dir / "UI.log");
    EXPECT_EQ(log.rfind("UI Init Now ", 0), 0u) << log;
    objUIInit.Unload();
}

// The IME bar and the outer table record the order in which Unload releases them: the table's
// callback runs before the bar's Delete.
TEST_F(RootLifeTest, UnloadReleasesInOrderAndKeepsTheDevice) {
    std::vector<std::string> order;
    class Bar : public UIImeBar {
    public:
        explicit Bar(std::vector<std::string>& o) : order_(o) {}
        void Delete() override { order_.push_back("ime"); }
        std::vector<std::string>& order_;
    };
    UIImeFactory = [&] { return std::make_shared<Bar>(order); };
    RegisterOuterTable({nullptr, [&] { order.push_back("tooltip pictures"); }});
    objUIInit.InitDX(UIDevice, window->hWnd(), "/nonexistent/simsun.ttc", "", "");
    // A texture and a skin are added after InitDX, so Unload's removal of them shows as both lists
    // falling back to one entry.
    ResTextures.push_back(TextureInfo{});
    ResTextures.back().Texture = D3DXCreateTexture(UIDevice, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    Skins.emplace_back();
    Skins.back().Name = "Lumvex";
    const DevicePtr device = UIDevice;

    objUIInit.Unload();
    EXPECT_EQ(order, (std::vector<std::string>{"tooltip pictures", "ime"}));
    // Unload releases the sprite and D3DX objects but leaves UIDevice on the same device.
    EXPECT_EQ(UIDevice, device);
    EXPECT_FALSE(UISprite);
    EXPECT_FALSE(UID3DX);
    EXPECT_EQ(ResTextures.size(), 1u);
    EXPECT_EQ(Skins.size(), 1u);
    EXPECT_EQ(UIState.TextureBytes, 0);  // no accounting with the log off
    // Unhooked: the window's own procedure answers again.
    EXPECT_EQ(window->SendMessage(platform::WM_KEYUP, 13, 0), 7);
}

}  // namespace
