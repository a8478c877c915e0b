// Sections: toolkit-wide state | mechanical members | start | debug lines | render pass | teardown
#include "ui/core/UI_clsInit.h"

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "engine/RAzozodOz.h"
#include "platform/MessageBox.h"
#include "ui/core/UI_DeviceRecorder.h"
#include "ui/core/UI_clsGetImg.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modMouseEvents.h"
#include "ui/core/UI_modResTables.h"
#include "ui/core/UI_modSkin.h"

// ---- toolkit-wide state -----------------------------------------------------------

DevicePtr UIDevice;
// EnsureD3DX creates it when empty; Unload and the state reset empty it again, so the next
// EnsureD3DX call makes a fresh one.
D3DX8Ptr UID3DX;
SpritePtr UISprite;
int32_t UIhWnd = 0;
int16_t UIRenderFlag = 0;
// Stays 0 until SetUIScale or InitDX sets it; SetUIScale maps 0 to 1, and InitDX resets it to 1.
float UIScaleX = 0, UIScaleY = 0;
float UIOffsetX = 0, UIOffsetY = 0;
int16_t UITextFocus = 0;
UIStateType UIState;
std::shared_ptr<UIImeBar> UIIme;
std::vector<FaceInfo> SpeakFaceTable;

// Ime consults this only while UIIme is empty, so installing it after the bar exists has no effect
// until UIIme is reset.
std::function<std::shared_ptr<UIImeBar>()> UIImeFactory;
std::function<std::shared_ptr<UIDebugLabel>()> UIDebugLabelFactory;

UI_clsInit objUIInit;

namespace {

// A function-local static is constructed on first call, so registration works from any translation
// unit whatever the order of static initialisation.
std::vector<UIOuterTable>& OuterTables() {
    static std::vector<UIOuterTable> tables;
    return tables;
}

// The constant only makes the registration run during static initialisation. The lambda returns
// this file's globals to their starting values, empties the shared reader, and leaves the
// resource, face and skin tables with one default element each.
const bool kStateReset = RegisterStateReset(StateLayer::UiCore, [] {
    UIDevice.reset();
    UID3DX.reset();
    UISprite.reset();
    UIhWnd = 0;
    UIRenderFlag = 0;
    UIScaleX = UIScaleY = UIOffsetX = UIOffsetY = 0;
    UITextFocus = 0;
    UIState = UIStateType{};
    UIIme.reset();
    SpeakFaceTable.clear();
    UIImeFactory = nullptr;
    UIDebugLabelFactory = nullptr;
    RemakeInPlace(objUIInit);
    OuterTables().clear();
    UIGetImg.reset();
    ResTextures.assign(1, TextureInfo{});
    FaceTable.assign(1, FaceInfo{});
    Skins.clear();
    Skins.emplace_back();
    InstallDeviceCallLog(nullptr);
});

// InitDX copies these into UIState.FontSizes with std::copy, so both arrays must keep the same 13
// entries.
constexpr int16_t kFontSizes[13] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 30, 36};

std::shared_ptr<UIDebugLabel> NewDebugLabel() {
    if (UIDebugLabelFactory) return UIDebugLabelFactory();
    return std::make_shared<UIDebugLabel>();
}

// Registers one font per entry of UIState.FontSizes, named family plus size; for example family
// "宋体" and size 12 give "宋体12". Before InitDX fills the sizes they are all 0, which is why
// CreateFont belongs after InitDX.
void RegisterFamily(std::string_view fontPath, std::string_view family) {
    for (int16_t size : UIState.FontSizes) {
        CreateMyFontEx(fontPath, std::string(family) + std::to_string(size), size, size);
    }
}

// Megabytes with at most two decimals, halves to even, no trailing zeros.
std::string MegabytesText(double bytes) { return num::CStr(num::RoundHalfEven(bytes / 1024 / 1024 * 100) / 100); }

}  // namespace

D3DX8& EnsureD3DX() {
    if (!UID3DX) UID3DX = std::make_shared<D3DX8>();
    return *UID3DX;
}

// Stores the rectangle and shows the bar; InitDX hides it again right after creating it.
void UIImeBar::Create(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    visible_ = true;
}

UIImeBar& Ime() {
    // Built by the factory when one is installed, otherwise as a plain bar that draws nothing.
    if (!UIIme) UIIme = UIImeFactory ? UIImeFactory() : std::make_shared<UIImeBar>();
    return *UIIme;
}

// Appended in call order; InitDX and Unload run the steps in that order, and a table registered
// twice is emptied twice.
void RegisterOuterTable(UIOuterTable table) { OuterTables().push_back(std::move(table)); }
void ClearOuterTables() { OuterTables().clear(); }

// ---- mechanical members ------------------------------------------------------------------

bool UI_clsInit::bMouseWheel() const { return UIState.MouseWheel; }
bool UI_clsInit::bWheelWay() const { return UIState.WheelWay; }
void UI_clsInit::SetIMEVisible(bool value) { Ime().SetVisible(value); }
bool UI_clsInit::IMEVisible() { return Ime().GetVisible(); }
void UI_clsInit::SetUILog(bool value) { UIState.LogOn = value; }
void UI_clsInit::TextFocus(int16_t value) { UITextFocus = value; }
void UI_clsInit::SetUIRenderFlag(int16_t bFlag) { UIRenderFlag = bFlag; }

// A zero factor becomes 1; for example SetUIScale(0, 2) gives 1 and 2. Negative values pass
// through unchanged.
void UI_clsInit::SetUIScale(float scaleX, float scaleY) {
    UIScaleX = scaleX == 0 ? 1 : scaleX;
    UIScaleY = scaleY == 0 ? 1 : scaleY;
}

void UI_clsInit::SetUIPosOffset(float OffsetX, float OffSetY) {
    UIOffsetX = OffsetX;
    UIOffsetY = OffSetY;
}

void UI_clsInit::RestrictForm(int32_t hwnd, int32_t MinWidth, int32_t MinHeight, int32_t MaxWidth,
                              int32_t MaxHeight) {
    SetWindowSizeLimits(hwnd, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void UI_clsInit::UnRestrictForm(int32_t hwnd) { ClearWindowSizeLimits(hwnd); }

// Does nothing while no sprite exists, for example before InitDX or after JE_ReleaseObj.
void UI_clsInit::OnLostDevice() {
    if (UISprite) UISprite->OnLostDevice();
}

void UI_clsInit::OnResetDevice() {
    if (UISprite) UISprite->OnResetDevice();
}

// Goes through EnsureD3DX, so it also works after Unload has emptied UID3DX.
void UI_clsInit::ReCreateObj() { UISprite = EnsureD3DX().CreateSprite(UIDevice); }
void UI_clsInit::JE_ReleaseObj() { UISprite.reset(); }
void UI_clsInit::UnloadJE() { ShutdownEngine(); }

// ---- start ------------------------------------------------------------------------------

void UI_clsInit::InitJE(std::string_view dataPath, int32_t hWnd, DevicePtr& d3dDev) {
    // The engine starts at a fixed 1024×768; when the start fails, d3dDev keeps its value and no
    // source folder is added.
    if (!InitEngine(hWnd, 1024, 768, 1, dataPath)) return;
    AddSourceFolder(strAppPath + "/data/");
    EndInitEngine();
    d3dDev = GetEngineDevice();
}

void UI_clsInit::InitDX(DevicePtr device, int32_t hwnd, std::string_view fontfile, std::string_view fntName,
                        std::string_view LogPath) {
    // 1. Tables to element 0 alone.
    ResetResTables();
    // Steps left empty are skipped; the others run in registration order.
    for (const UIOuterTable& t : OuterTables())
        if (t.Reset) t.Reset();
    SpeakFaceTable.assign(1, FaceInfo{});
    // One null element: index 0 is spare, and labels are created on demand by DebugLine.
    DebugLines.assign(1, nullptr);
    Skins.clear();
    Skins.resize(1);

    // 2. UI.log, only while the toolkit log is on.
    if (UIState.LogOn) {
        // An empty LogPath puts UI.log in the application folder.
        const std::string folder = LogPath.empty() ? strAppPath : std::string(LogPath);
        // The trunc flag overwrites the previous UI.log at every InitDX.
        UIState.LogFile = std::make_shared<std::ofstream>(folder + "/UI.log", std::ios::binary | std::ios::trunc);
        *UIState.LogFile << "UI Init Now " << FormatLogTime(LocalTimeNow()) << "\r\n";
        UIState.LogFile->flush();
    }

    // 3. A missing font file is reported; the fonts are registered anyway (on
    // the installed face). A file that is not a usable font counts as missing.
    if (!engine::IsFontFile(fontfile)) platform::MsgBox("字体文件未找到！路径-" + std::string(fontfile), "");

    // 4.-7. Device, D3DX object, sprite, hook.
    UIDevice = std::move(device);
    // Must come first, because the next line dereferences UID3DX directly.
    EnsureD3DX();
    UISprite = UID3DX->CreateSprite(UIDevice);
    UIhWnd = hwnd;
    HookWindow(UIhWnd);

    // 8.-10. Render flag, scale, input-method bar.
    UIRenderFlag = -1;
    // Overrides any scale set before InitDX.
    UIScaleX = 1;
    UIScaleY = 1;
    const std::string family = fntName.empty() ? std::string("宋体") : std::string(fntName);
    // Create makes the bar visible, so it is hidden explicitly afterwards.
    Ime().Create(0, 0, 210, 220);
    Ime().SetVisible(false);

    // 11.-12. The 13 engine fonts of the family.
    std::copy(std::begin(kFontSizes), std::end(kFontSizes), std::begin(UIState.FontSizes));
    // Must follow the copy above, because RegisterFamily reads UIState.FontSizes.
    RegisterFamily(fontfile, family);
}

void UI_clsInit::CreateFont(std::string_view fontPath, std::string_view fntName) { RegisterFamily(fontPath, fntName); }

void UI_clsInit::LoadSkinEx(std::string_view SkinName, std::string_view SkinString, engine::FiBitmap SkinDIB) {
    clsOperXML doc;
    doc.LoadXMLString(SkinString);
    ParseSkin(doc, SkinName, std::move(SkinDIB));
}

void UI_clsInit::LoadSkin(std::string_view SkinName, std::string_view FileName, engine::FiBitmap SkinDIB) {
    clsOperXML doc;
    doc.LoadFiles(FileName);
    ParseSkin(doc, SkinName, std::move(SkinDIB));
}

void UI_clsInit::UnLoadSkin() { ::UnLoadSkin(); }

void UI_clsInit::GetSkinInfo(std::string_view SkinName, std::string_view ControlName,
                             std::vector<std::string>& NameList) {
    ::GetSkinInfo(SkinName, ControlName, NameList);
}

void UI_clsInit::LoadResFromAct(const std::string& actFile) { ::LoadResFromAct(actFile); }
engine::FiBitmap UI_clsInit::GetPicDIB(const std::string& path) { return ::GetPicDIB(path); }
int16_t UI_clsInit::GetStringTextureWidth(const std::string& text, const std::string& fontName, int16_t fontSize) {
    return ::GetStringTextureWidth(text, fontName, fontSize);
}
int16_t UI_clsInit::GetStringTextureHeight(const std::string& text, const std::string& fontName, int16_t fontSize) {
    return ::GetStringTextureHeight(text, fontName, fontSize);
}
TexturePtr UI_clsInit::Handle2Texture(FIBITMAP* bitmap, int32_t& width, int32_t& height) {
    return ::Handle2Texture(bitmap, width, height);
}
void UI_clsInit::LoadResFromFile(const std::string& FileName, int32_t width, int32_t height) {
    ::LoadResFromFile(FileName, width, height);
}
void UI_clsInit::LoadResFromTexture(const std::vector<TexturePtr>& TextureArr, const std::vector<int32_t>& TextureWidth,
                                    const std::vector<int32_t>& TextureHeight) {
    ::LoadResFromTexture(TextureArr, TextureWidth, TextureHeight);
}
void UI_clsInit::LoadKeyWordRes(const std::string& strIniPath, int16_t itype) { ::LoadKeyWordRes(strIniPath, itype); }

// ---- debug lines ------------------------------------------------------------------------------

UIDebugLabel& UI_clsInit::DebugLine(size_t index) {
    // Out-of-range handling is left to At; an empty slot gets a new label from the factory, or a
    // plain one.
    auto& line = At(DebugLines, static_cast<long long>(index));
    if (!line) line = NewDebugLabel();
    return *line;
}

void UI_clsInit::InitDrawText(int16_t txtNum, float posX, float posY) {
    DebugShown = true;
    const int16_t last = num::CInt(static_cast<double>(txtNum) + 1);
    DebugLines.assign(static_cast<size_t>(std::max<int>(last, 0)) + 1, nullptr);
    if (last < 1) return;
    const int32_t yellow = D3DColorARGB(255, 255, 255, 0);
    UIDebugLabel& first = DebugLine(1);
    first.Create();
    first.SetWidth(500);
    first.SetIsRimFont(true);
    first.SetColor(yellow);
    first.SetFontName("新宋体");
    first.SetFontSize(10);
    first.SetLeft(posX);
    first.SetTop(posY);
    for (int16_t i = 2; i <= last; ++i) {
        UIDebugLabel& line = DebugLine(static_cast<size_t>(i));
        line.Create();
        line.SetWidth(500);
        line.SetFontName("新宋体");
        line.SetColor(yellow);
        line.SetFontSize(10);
        line.SetIsRimFont(true);
        line.SetLeft(posX);
        line.SetTop(DebugLine(1).GetTop() + static_cast<float>(i - 1) * 20);
    }
}

void UI_clsInit::DrawText(int16_t Index, const std::string& text) {
    // A negative index raises a subscript error. An index past the table is ignored, and index 0
    // creates the spare label, which EndRender never draws.
    if (Index < 0) throw RuntimeError(kErrSubscript);
    if (static_cast<size_t>(Index) < DebugLines.size()) DebugLine(static_cast<size_t>(Index)).SetCaption(text);
}

void UI_clsInit::ShowDrawTextIndex(int16_t Index, bool Visible) {
    if (Index < 0) throw RuntimeError(kErrSubscript);
    if (static_cast<size_t>(Index) < DebugLines.size()) DebugLine(static_cast<size_t>(Index)).SetVisible(Visible);
}

void UI_clsInit::ShowDrawText(bool flag) { DebugShown = flag; }

// ---- render pass ------------------------------------------------------------------------------

void UI_clsInit::SetRenderState() {
    // Unlike ApplyDrawingState, this also sets wrap addressing on stage 0 but leaves the colour
    // operation and shading mode untouched.
    RecordingDevice dev(UIDevice);
    dev.SetVertexShader(D3DFVF_TLVERTEX);
    dev.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    dev.SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    // Any non-zero value enables blending.
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, -1);
    dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void UI_clsInit::BeginRender() {
    // The scene must be open before the drawing states are applied for the frame.
    RecordingDevice(UIDevice).BeginScene();
    ApplyDrawingState();
}

void ApplyDrawingState() {
    RecordingDevice dev(UIDevice);
    dev.SetVertexShader(D3DFVF_TLVERTEX);
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, -1);
    dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
}

void UI_clsInit::EndRender() {
    // The bar and the debug lines are drawn before the blend reset and EndScene below.
    Ime().Render();
    if (DebugShown && !DebugLines.empty()) {
        const size_t last = DebugLines.size() - 1;
        // Each line is drawn before the last line's caption is refreshed, so the memory figure
        // shown is the one set in the previous frame. For example, 3,670,016 bytes reads "3.5M".
        for (size_t i = 1; i <= last; ++i) DebugLine(i).Render();
        // When only slot 0 exists, the loop draws nothing and the caption goes to spare slot 0,
        // created here.
        DebugLine(last).SetCaption("UI纹理大小：" + MegabytesText(UIState.TextureBytes) + "M");
    }
    RecordingDevice dev(UIDevice);
    // Blending is switched back off, with ONE/ZERO factors, before the scene closes.
    dev.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    dev.EndScene();
    // The wheel notch and the position offset last one frame only, so an offset must be set again
    // every frame.
    UIState.MouseWheel = false;
    UIState.WheelY = 0;
    UIOffsetX = 0;
    UIOffsetY = 0;
}

// ---- teardown ------------------------------------------------------------------------------

void UI_clsInit::Unload() {
    // 1. The shared image-pack reader.
    SharedGetImg().Delete();
    // SharedGetImg creates a reader if none exists just so it can be closed; the reset then frees
    // the reader itself.
    UIGetImg.reset();
    // 2. Resource textures.
    ReleaseResTextures();
    // 3. Debug lines.
    for (size_t i = 1; i < DebugLines.size(); ++i) DebugLine(i).Delete();
    // 4. Speech-bubble emoticons.
    for (FaceInfo& face : SpeakFaceTable) {
        // Texture memory is only counted while the log is on, so it is only subtracted under the
        // same condition.
        if (UIState.LogOn) SubTextureMemory(face.Texture);
        face.Texture.reset();
    }
    // 5. Tables of the controls above the core (tooltip pictures).
    for (const UIOuterTable& t : OuterTables())
        if (t.Release) t.Release();
    // 6.-9. Skins, input-method bar, hook, sprite and D3DX object.
    ::UnLoadSkin();
    Ime().Delete();
    // UIhWnd keeps its value after unhooking.
    UnhookWindow(UIhWnd);
    UISprite.reset();
    // The sprite is released before the D3DX object it was created from.
    UID3DX.reset();
    // 10. Tables to element 0 alone.
    ResTextures.assign(1, TextureInfo{});
    DebugLines.assign(1, nullptr);
    SpeakFaceTable.assign(1, FaceInfo{});
}
