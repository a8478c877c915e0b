// Picture: a textured rectangle drawn scaled and turned, with a caption in
// its corner, up to two sprite-sheet effects and one engine particle effect,
// a red flash, a fade of its transparency, a path of dots with a marker, a
// typed-out number text, a clockwise cooldown sweep and a kept tooltip
// texture. The hall's room icons, head picture, goods and lottery slots are
// pictures.
//
// Properties whose let side does more than store are accessor pairs; plain
// stored properties are public fields. Members report failures by raising.
//
// The code is split over three files: UI_clsPicture.cpp (properties,
// loading, Delete), UI_clsPictureRender.cpp (drawing, fade, flash, path,
// number text) and UI_clsPictureInput.cpp (pointer, drag, cooldown, tooltip
// texture).
//
// Sections: codes and records | UI_clsPicture: state and input | how it looks |
//           how it is built | plain stored properties | read-only views | private state
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsAnimation;
class UI_clsToolTip;

// ---- codes and records ------------------------------------------------------------------------

// What MouseIn reports.
enum PictureMouse : int32_t {
    kPictureOutside = 0,  // also hidden, or over a transparent texel of a picked picture
    kPictureOver = 1,
    kPictureHeld = 2,
    kPictureClick = 3,
    kPictureDoubleClick = 4,
    kPictureEffectClick = 99,  // a click on the effect animation outside the picture
};

// MouseIn's iType that only asks whether the pointer is inside the rectangle.
constexpr int16_t kPictureHoverOnly = 1;

// SkillState values with their own tint (the cooldown uses 1 and 2).
enum PictureSkillState : int16_t {
    kSkillIdle = 0,
    kSkillCasting = 1,
    kSkillCooling = 2,
    kSkillReady = 3,
    kSkillDisabled = 4,
    kSkillSelected = 5,
};

struct PathPoint {
    float X = 0, Y = 0;  // scene pixels
};

// One triangle of the cooldown sweep.
using CoolSector = std::array<UIVertex, 3>;

// ---- UI_clsPicture ------------------------------------------------------------------------------

class UI_clsPicture {
public:
    UI_clsPicture();
    ~UI_clsPicture();
    UI_clsPicture(const UI_clsPicture&) = delete;
    UI_clsPicture& operator=(const UI_clsPicture&) = delete;

    // ---- state and input ----

    // trans modulo 256 (sign kept) becomes the target alpha; without bFade the
    // alpha is set at once, with it the picture fades there frame by frame.
    void SetTransparency(int16_t trans, bool bFade);

    // Rounded to a 16-bit integer (overflow raises); a changed value moves the
    // three effect animations by the difference.
    float Left() const { return left_; }
    void Left(float value);
    float Top() const { return top_; }
    void Top(float value);
    // The drawn size; a value below 1 is stored as 1.
    float Width() const { return width_; }
    void Width(float value);
    float Height() const { return height_; }
    void Height(float value);
    // The tint; its red, green and blue bytes are the colour the fade keeps.
    int32_t AlphaColor() const { return alphaColor_; }
    void AlphaColor(int32_t value);
    // A change restarts the flash from untinted white.
    bool IsFlash() const { return isFlash_; }
    void IsFlash(bool value);
    // Offset of the caption and the number text from the top-left corner.
    int32_t TextLeft() const;
    void TextLeft(int32_t value) { textLeft_ = static_cast<float>(value); }
    int32_t TextTop() const;
    void TextTop(int32_t value) { textTop_ = static_cast<float>(value); }
    // A new caption is rendered into the caption texture now.
    const std::string& text() const { return text_; }
    void text(const std::string& value);
    // Setting it greys the picture; a picture with it set is never dragged.
    bool isDropGoods() const { return isDropGoods_; }
    void isDropGoods(bool value);
    // See PictureSkillState; 0 also stops a running cooldown.
    int16_t SkillState() const { return skillState_; }
    void SkillState(int16_t value);
    // Cooldown times in ms, rounded (overflow raises).
    int32_t SK_FireTime() const;
    int32_t SK_CoolingTime() const;
    int32_t SK_ElapseTime() const;
    // The source size the picture is drawn from; also sets DrawWidth / DrawHeight.
    int32_t OriginalWidth() const;
    void OriginalWidth(int32_t value);
    int32_t OriginalHeight() const;
    void OriginalHeight(int32_t value);
    // Setting it during a cooldown moves the sweep's start angle.
    double SkillElapseTime() const { return skElapseTime_; }
    void SkillElapseTime(double value);
    // A changed font or size renders the caption again.
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);
    // Stored with the target alpha; shows from the next caption change.
    int32_t fontcolor() const { return fontcolor_; }
    void fontcolor(int32_t value);
    int16_t fontSize() const { return fontSize_; }
    void fontSize(int16_t value);
    // Setting one true restarts that animation.
    bool ShowEffect() const { return showEffect_; }
    void ShowEffect(bool value);
    bool ShowEffect1() const { return showEffect1_; }
    void ShowEffect1(bool value);
    bool ShowParticleEffect() const { return showParticleEffect_; }
    void ShowParticleEffect(bool value);
    // Loops Effect and Effect1.
    bool LoopEffect() const { return loopEffect_; }
    void LoopEffect(bool value);
    const TexturePtr& texture() const { return picInfo_.Texture; }
    void texture(TexturePtr value) { picInfo_.Texture = std::move(value); }
    const TexturePtr& tipTexture() const { return tipTexture_; }
    void tipTexture(TexturePtr value) { tipTexture_ = std::move(value); }

    // What the pointer does to the picture this frame (PictureMouse), and the
    // drag of a movable picture with its effects. With IsPick only texels
    // with alpha count.
    int32_t MouseIn(int32_t x, int32_t y, bool bClick = false, bool bDown = false, bool bDblClick = false,
                    int16_t iType = 0);
    // Starts a cast and (for an own skill) cooling sweep; ElapseTime of the
    // cooling is already over. A shorter cooling than the one running is ignored.
    void UseSkill(int32_t FireTime, int32_t coolingTime, bool own, int32_t ElapseTime);
    // Shows the kept tip texture when TipText is the last one and the texture
    // is still there; otherwise has the tooltip lay TipText out into a new one.
    void SetTooltip(const std::string& TipText, UI_clsToolTip& ToolTip);
    // Takes over another picture's tip texture, size, text and picture spots.
    void SetTipTexture(const UI_clsPicture& thePic);
    // Called each frame: true while the tip is shown; false for 120 s in a row
    // releases the tip texture.
    void CheckAutoRelease(bool bRender);
    void SetResID(const std::vector<int32_t>& ids) { tipImageIds_ = ids; }
    void SetRotationCenter(float x, float y) { rotationCentre_ = D3DVECTOR2{x, y}; }
    // Types text out one character per 100 ms, then keeps it for showtime ms.
    void ShowTextEx(const std::string& text, int32_t showtime);
    // Places an effect at the picture's top-left corner plus (dx, dy).
    void MoveEffect(float dx, float dy);
    void MoveEffect1(float dx, float dy);
    void MoveParticleEffect(float dx, float dy);

    // ---- how it looks ----

    // One frame; bSkip draws nothing and only runs the cooldown clock.
    void Render(bool bSkip = false);
    // Fades the alpha towards the target alpha in steps of 5, one per frame.
    void FadeEffect(int16_t trans);
    // A path of dots at the picture's top-left corner plus the offsets, with
    // the marker over the last point. posY shorter than posX raises 9.
    void DrawPointList(const std::vector<int32_t>& posX, const std::vector<int32_t>& posY);
    void ClearPointPath();

    // ---- how it is built ----

    // An image file (a missing file changes nothing); 0 sizes take the texture's.
    void LoadPicture(const std::string& path, int32_t width = 0, int32_t height = 0, int32_t colorKey = 0);
    // Image file bytes; the picture moves to (0, 0).
    void LoadPicInMemory(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t colorKey = 0);
    // A width × height part at (tranX, tranY) of a shared texture.
    void LoadFromTexture(TexturePtr texture, int32_t width, int32_t height, int32_t tranX = 0, int32_t tranY = 0);
    // Effects, started and looping, centred on the picture; a picture without
    // a texture of its own takes the frame size and becomes visible.
    void LoadEffectTexture(const std::string& path, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth,
                           int32_t sheetHeight, int32_t frameCount, int32_t speed, int32_t colorKey,
                           int32_t unused1 = 0, int32_t unused2 = 0);
    void LoadEffectTextureEx(TexturePtr texture, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth,
                             int32_t sheetHeight, int16_t frameCount, int16_t speed, int32_t colorKey,
                             int32_t srcX = 0, int32_t srcY = 0);
    // The same into Effect1; Effect is left alone.
    void LoadEffectTexture1(TexturePtr texture, int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth,
                            int32_t sheetHeight, int16_t frameCount, int16_t speed, int32_t colorKey,
                            int32_t srcX = 0, int32_t srcY = 0);
    // Frames of an engine picture into Effect, not started.
    void LoadEffectTextureJE(int16_t frameCount, int16_t speed, const std::vector<TexturePtr>& textures,
                             const std::vector<float>& srcX, const std::vector<float>& srcY,
                             const std::vector<float>& widths, const std::vector<float>& heights);
    // A sheet of ResTextures into Effect1; an index above the table does nothing.
    void LoadEffectTextureFromRes(int32_t index, int32_t frameWidth, int32_t frameHeight, int16_t frameCount,
                                  int16_t speed, int32_t colorKey = 0);
    // An engine particle effect at (x, y), centred on the picture.
    void LoadParticleEffect(int32_t id, double x, double y);
    // Releases the textures and the two sprite effects; the properties stay.
    void Delete();

    // ---- plain stored properties ----

    bool Visible = false;  // hidden: nothing drawn, no pointer
    bool canmove = false;  // dragged with the pointer
    bool Active = false, ShowTips = false, IsAlphaBlend = false;
    float angle = 0;       // degrees
    bool IsPick = false;   // pointer tested against the texels' alpha
    std::string PicturePath;
    std::string tooltiptext;
    int32_t TooltipWidth = 0, TooltipHeight = 0;
    int64_t Goods_ID = 0;  // a goods id (4-byte) or a room's threshold
    int16_t Goods_Index = 0;
    std::string Goods_Name;
    int16_t Goods_Style = 0, Goods_TextHeight = 0;
    int32_t WastingSP = 0;
    float OriginalLeft = 0, OriginalTop = 0;
    float DrawLeft = 0, DrawTop = 0, DrawWidth = 0, DrawHeight = 0;  // source rectangle
    int16_t EffectLevel = 0;  // 0: effects over the picture, else under it
    int16_t Zorder = 0;

    // ---- read-only views ----

    // Null until first used.
    UI_clsAnimation* Effect() const { return effect_.get(); }
    UI_clsAnimation* Effect1() const { return effect1_.get(); }
    UI_clsAnimation* Particle() const { return particle_.get(); }
    const TextureInfo& PicInfo() const { return picInfo_; }
    const TextureInfo& CaptionInfo() const { return captionInfo_; }
    int16_t CurrentAlpha() const { return currentAlpha_; }
    int16_t TargetAlpha() const { return targetAlpha_; }
    bool FadeOn() const { return fadeOn_; }
    const std::string& CountText() const { return countText_; }
    int16_t CountShown() const { return countShown_; }
    bool CountDone() const { return countDone_; }
    const std::vector<PathPoint>& PathPoints() const { return pathPoints_; }
    int16_t PathStep() const { return pathStep_; }
    bool SkillActive() const { return skillActive_; }
    double CoolAngle() const { return coolAngle_; }
    const std::array<CoolSector, 8>& CoolSectors() const { return coolSectors_; }
    bool Armed() const { return armed_; }
    const std::string& LastTipText() const { return lastTipText_; }
    const std::vector<int32_t>& TipImageIds() const { return tipImageIds_; }
    bool TipReleased() const { return tipReleased_; }
    // The texels copied for the pick (size 1: not copied yet).
    const std::vector<uint8_t>& TexelCache() const { return texelCache_; }

private:
    // properties and loading
    static UI_clsAnimation& Slot(std::unique_ptr<UI_clsAnimation>& slot);
    void StandardDefaults();
    void ResetTints();
    void RebuildCaption(int32_t rimColour);
    void ReplacePicture(TexturePtr texture);
    // Effect loaders: what every one does before and after creating its animation.
    void TakeFrameSize(int32_t frameWidth, int32_t frameHeight);
    void CentreEffect(UI_clsAnimation& a, float w, float h) const;
    void LoadSheetEffect(std::unique_ptr<UI_clsAnimation>& slot, bool& shown, TexturePtr texture, int32_t frameWidth,
                         int32_t frameHeight, int32_t sheetWidth, int32_t sheetHeight, int16_t frameCount,
                         int16_t speed, int32_t srcX, int32_t srcY);
    // drawing
    void DrawPicture();
    void ShowEffects();
    void StepFade(int64_t now);
    void StepFlash(int64_t now);
    void DrawPath();
    void DrawCaption();
    void DrawCountText();
    void StepCountText(int64_t now);
    float ScaleX() const;
    float ScaleY() const;
    // pointer and cooldown
    int32_t PointerCode(bool bClick, bool bDown, bool bDblClick) const;
    void TakeGrab(int32_t x, int32_t y);
    void FollowPointer(int32_t x, int32_t y);
    bool OnOpaqueTexel(int32_t x, int32_t y);
    void FillTexelCache();
    void UpdateCooldown();
    // Cuts the rectangle into the eight sweep triangles for the angle (degrees
    // clockwise from the top centre); what is not yet swept stays dark.
    void BuildCooldownSweep(float a);
    void DrawCooldownSweep();

    // ---- private state ----

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int32_t alphaColor_ = 0;
    bool isFlash_ = false;
    float textLeft_ = 0, textTop_ = 0;
    std::string text_;
    bool isDropGoods_ = false;
    int16_t skillState_ = 0;
    float originalWidth_ = 0, originalHeight_ = 0;
    std::string fontName_;
    int32_t fontcolor_ = 0;
    int16_t fontSize_ = 0;
    bool showEffect_ = false, showEffect1_ = false, showParticleEffect_ = false, loopEffect_ = false;

    TextureInfo picInfo_, captionInfo_;
    std::unique_ptr<UI_clsAnimation> effect_, effect1_, particle_;

    // transparency
    int16_t targetAlpha_ = 0, currentAlpha_ = 0, fadeStartAlpha_ = 0;
    bool fadeOn_ = false;
    int64_t fadeTime_ = 0;
    int16_t fadeStep_ = 0;
    uint8_t tintRed_ = 0, tintGreen_ = 0, tintBlue_ = 0;
    // flash
    int16_t flashGreen_ = 0, flashBlue_ = 0, flashStep_ = 0;
    int64_t flashTime_ = 0;
    // number text
    std::string countText_;
    int32_t countLength_ = 0;  // characters of countText_
    int16_t countShown_ = 0;
    int64_t countTime_ = 0;
    bool countDone_ = false;
    int64_t countHold_ = 0;
    // path
    std::vector<PathPoint> pathPoints_;
    int16_t pathStep_ = 0;
    D3DVECTOR2 rotationCentre_;
    // cooldown
    bool skillActive_ = false, skillOwn_ = false;
    double skFireTime_ = 0, skCoolingTime_ = 0, skElapseTime_ = 0;
    double coolAngle_ = 0, coolStartAngle_ = 0, coolStartTime_ = 0;
    int32_t coolColor1_ = 0, coolColor2_ = 0, coolColor3_ = 0;
    std::array<CoolSector, 8> coolSectors_{};
    // pointer and drag
    bool armed_ = false;
    int32_t grabX_ = 0, grabY_ = 0;
    int32_t effectGrab_[3][2] = {};  // Effect, Effect1, Particle
    std::vector<uint8_t> texelCache_;
    int32_t texelPitch_ = 0, texelWidth_ = 0, texelHeight_ = 0;
    bool texelsOpaque_ = false;  // a format without alpha
    // tooltip texture
    TexturePtr tipTexture_;
    std::string lastTipText_;
    std::vector<int32_t> tipImageIds_;
    int32_t tipLabelLeft_ = 0, tipLabelTop_ = 0;
    int64_t tipUseTime_ = 0;  // 0: not stamped
    bool tipReleased_ = false;
};
