// Toolkit root: takes over the engine's device and the main window, keeps the
// toolkit-wide state every control reads, registers the engine fonts, opens
// and closes the render pass of each frame and tears the toolkit down.
//
// Sections: toolkit-wide state | neighbours above the core | UI_clsInit
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"
#include "platform/WindowSystem.h"
#include "ui/core/UI_modResTables.h"

// ---- toolkit-wide state -----------------------------------------------------------

struct UIStateType {
    std::shared_ptr<std::ofstream> LogFile;  // UI.log while it is open
    bool LogOn = false;                      // UI.log and texture-memory accounting
    double TextureBytes = 0;                 // counted by Add/SubTextureMemory
    int16_t FontSizes[13] = {};              // engine font sizes, filled by InitDX
    // The last wheel notch (main-window hook); WheelY above 0 means a notch is pending.
    float WheelX = 0, WheelY = 0;
    int16_t WheelKeys = 0;
    bool WheelWay = false;    // true: turned towards the user
    bool MouseWheel = false;  // a notch arrived this frame
    // The main-window hook's saved procedures, size limits and key latches.
    platform::WndProc PrevProc;
    platform::WndProc PrevProcLimits;
    bool HasPrevProcLimits = false;
    int32_t MinTrackWidth = 0, MinTrackHeight = 0;
    int32_t MaxTrackWidth = 0, MaxTrackHeight = 0;
    bool EnterDown = false;
    bool EscDown = false;
};

class UIImeBar;

extern DevicePtr UIDevice;    // the engine's device; every toolkit drawing call uses it
extern D3DX8Ptr UID3DX;       // made by whoever needs it first
extern SpritePtr UISprite;    // DrawSprite draws through it
extern int32_t UIhWnd;        // the hooked main window
// -1 after InitDX. DrawSprite treats only -1 as on; controls any non-zero value.
extern int16_t UIRenderFlag;
extern float UIScaleX, UIScaleY;    // multiplies every sprite's scale
extern float UIOffsetX, UIOffsetY;  // position offset of the current frame
extern int16_t UITextFocus;
extern UIStateType UIState;
extern std::shared_ptr<UIImeBar> UIIme;  // the input-method bar, made on first use
// The speech bubble's emoticons; the root only empties it (element 0 alone).
extern std::vector<FaceInfo> SpeakFaceTable;

// The D3DX object, made when still empty.
D3DX8& EnsureD3DX();
// The device states every toolkit drawing call relies on (vertex format,
// alpha blending, stage 0 modulating texture by diffuse, Gouraud shading);
// set at the start of the render pass and after anyone else changed them.
void ApplyDrawingState();

// ---- neighbours above the core -------------------------------------------------------
// The input-method bar and the labels live in layers above the core; those
// layers install factories for their objects. Without one the root uses the
// plain objects below, which keep their values and draw nothing.

class UIImeBar {
public:
    virtual ~UIImeBar() = default;
    virtual void Create(float left, float top, float width, float height);
    virtual void SetVisible(bool visible) { visible_ = visible; }
    virtual bool GetVisible() { return visible_; }
    // The text boxes put the bar at their caret every frame.
    virtual void SetLeft(float left) { left_ = left; }
    virtual void SetTop(float top) { top_ = top; }
    virtual void Render() {}
    virtual void Delete() {}

protected:
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
};

class UIDebugLabel {
public:
    virtual ~UIDebugLabel() = default;
    virtual void Create() {}
    virtual void SetCaption(const std::string& caption) { caption_ = caption; }
    virtual const std::string& GetCaption() const { return caption_; }
    virtual void SetWidth(float width) { width_ = width; }
    virtual void SetLeft(float left) { left_ = left; }
    virtual void SetTop(float top) { top_ = top; }
    virtual float GetTop() const { return top_; }
    virtual void SetColor(int32_t color) { color_ = color; }
    virtual void SetFontName(const std::string& name) { fontName_ = name; }
    virtual void SetFontSize(int16_t size) { fontSize_ = size; }
    virtual void SetIsRimFont(bool rim) { rim_ = rim; }
    virtual void SetVisible(bool visible) { visible_ = visible; }
    virtual void Render() {}
    virtual void Delete() {}

    float Left() const { return left_; }
    float Width() const { return width_; }
    int32_t Color() const { return color_; }
    const std::string& FontName() const { return fontName_; }
    int16_t FontSize() const { return fontSize_; }
    bool IsRimFont() const { return rim_; }
    bool Visible() const { return visible_; }

protected:
    std::string caption_, fontName_;
    float width_ = 0, left_ = 0, top_ = 0;
    int32_t color_ = 0;
    int16_t fontSize_ = 0;
    bool rim_ = false, visible_ = true;
};

extern std::function<std::shared_ptr<UIImeBar>()> UIImeFactory;
extern std::function<std::shared_ptr<UIDebugLabel>()> UIDebugLabelFactory;

// Tables kept by the controls above the core (tooltip pictures, speech-bubble
// emoticons). Their owners register how to empty them: InitDX and Unload call
// each registered step in order.
struct UIOuterTable {
    std::function<void()> Reset;    // to element 0 alone, contents dropped (InitDX)
    std::function<void()> Release;  // textures reported while UIState.LogOn and released, then element 0 alone (Unload)
};
void RegisterOuterTable(UIOuterTable table);
void ClearOuterTables();

// ---- UI_clsInit ------------------------------------------------------------------------

class UI_clsInit {
public:
    // Wheel state of the current frame.
    bool bMouseWheel() const;
    bool bWheelWay() const;
    void SetIMEVisible(bool value);
    bool IMEVisible();
    void SetUILog(bool value);
    void TextFocus(int16_t value);

    // The root's own engine start (the hall starts the engine itself).
    void InitJE(std::string_view dataPath, int32_t hWnd, DevicePtr& d3dDev);
    // Takes over the device and the window: tables, UI.log, font check, sprite,
    // hook, render flag and scale, input-method bar, 13 fonts of fntName
    // (empty: "宋体") from fontfile.
    void InitDX(DevicePtr device, int32_t hwnd, std::string_view fontfile, std::string_view fntName,
                std::string_view LogPath);

    // Debug lines drawn by EndRender while shown; the last one shows the texture memory.
    void InitDrawText(int16_t txtNum, float posX, float posY);
    void DrawText(int16_t Index, const std::string& text);
    void ShowDrawTextIndex(int16_t Index, bool Visible);
    void ShowDrawText(bool flag);

    void SetUIRenderFlag(int16_t bFlag);
    // Registers the 13 sizes of a family from a font file (after InitDX).
    void CreateFont(std::string_view fontPath, std::string_view fntName);
    // Skins: a skin from its decoded description (or an XML file) and its
    // bitmap, which the skin keeps; see UI_modSkin.h.
    void LoadSkinEx(std::string_view SkinName, std::string_view SkinString, engine::FiBitmap SkinDIB);
    void LoadSkin(std::string_view SkinName, std::string_view FileName, engine::FiBitmap SkinDIB);
    void UnLoadSkin();
    void GetSkinInfo(std::string_view SkinName, std::string_view ControlName, std::vector<std::string>& NameList);

    // Resource textures and emoticons; see UI_modResTables.h.
    void LoadResFromAct(const std::string& actFile);
    engine::FiBitmap GetPicDIB(const std::string& path);
    int16_t GetStringTextureWidth(const std::string& text, const std::string& fontName, int16_t fontSize);
    int16_t GetStringTextureHeight(const std::string& text, const std::string& fontName, int16_t fontSize);
    TexturePtr Handle2Texture(FIBITMAP* bitmap, int32_t& width, int32_t& height);
    void LoadResFromFile(const std::string& FileName, int32_t width, int32_t height);
    void LoadResFromTexture(const std::vector<TexturePtr>& TextureArr, const std::vector<int32_t>& TextureWidth,
                            const std::vector<int32_t>& TextureHeight);
    void LoadKeyWordRes(const std::string& strIniPath, int16_t itype);

    void SetRenderState();
    void BeginRender();
    void EndRender();
    void OnResetDevice();
    void OnLostDevice();
    void ReCreateObj();
    void JE_ReleaseObj();

    void RestrictForm(int32_t hwnd, int32_t MinWidth, int32_t MinHeight, int32_t MaxWidth, int32_t MaxHeight);
    void UnRestrictForm(int32_t hwnd);
    void SetUIScale(float scaleX, float scaleY);
    void SetUIPosOffset(float OffsetX, float OffSetY);

    // Releases the tables, skins, input-method bar, hook, sprite and D3DX object; the device stays.
    void Unload();
    void UnloadJE();

    // For tests: the debug lines (index 0 spare) and whether they are shown.
    const std::vector<std::shared_ptr<UIDebugLabel>>& DebugLinesForTests() const { return DebugLines; }
    bool DebugShownForTests() const { return DebugShown; }

private:
    UIDebugLabel& DebugLine(size_t index);

    std::vector<std::shared_ptr<UIDebugLabel>> DebugLines;
    bool DebugShown = false;
};

// The input-method bar, made on first use.
UIImeBar& Ime();

// The toolkit root of the run.
extern UI_clsInit objUIInit;
