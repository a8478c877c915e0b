// Markup view: a vertically scrolling rectangle showing a text written in the
// view's markup language (CmdMarkupParser.h) as styled text runs, titles,
// pictures from the view's sprite list, spacers (which can carry a countdown)
// and line breaks, with its own scroll bar at the right edge of the text area.
//
// Every new text is parsed, measured and laid out at once (CmdFormat); the
// next Render builds the textures: the text drawn into strips about 1024
// pixels high, and one caption texture per spacer with text. A frame with
// nothing new only draws.
//
// Sections: records | UI_clsCmdFormat: state and properties | creation and
//           text | textures and captions | drawing and pointer | message file
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "ui/controls/UI_clsScrollBar.h"
#include "ui/richtext/CmdSegment.h"

class clsOperXML;
struct FIBITMAP;

// ---- records -------------------------------------------------------------------------------

// The text of one spacer, drawn in its own texture so it can change alone.
struct CaptionSlot {
    int16_t FontSize = 0;
    int32_t Color = 0;
    std::string FontName, LinkData;
    uint8_t Flags = 0;  // kCmdFlagGivenWidth: the text is centred in the box
    int16_t SpacerType = 0;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // the spacer's box
    std::string Text;
    int16_t LineHeight = 0;  // height of the segment before the spacer
    TexturePtr Texture;
    int32_t DrawX = 0, DrawY = 0;  // unscrolled screen position of the texture
    int32_t TextureWidth = 0, TextureHeight = 0;
    // A countdown runs against a deadline: From seconds at Start (clock ms).
    bool Counting = false;
    int32_t CountFrom = 0;
    int64_t CountStart = 0;
    bool ShowsCountdown = false;  // the texture holds the countdown text of CountShown
    int32_t CountShown = 0;
};

// One band of the text, drawn into one texture as wide as the text area.
struct TextStrip {
    TexturePtr Texture;
    int32_t Width = 0;   // the texture's width
    int32_t Height = 0;  // the band of layout it covers
};

// A picture the owner registered under a key.
struct SpriteEntry {
    float Width = 0, Height = 0;
    TexturePtr Texture;
    std::string Key;
};

// ---- UI_clsCmdFormat -------------------------------------------------------------------------

class UI_clsCmdFormat {
public:
    UI_clsCmdFormat();
    ~UI_clsCmdFormat();
    UI_clsCmdFormat(const UI_clsCmdFormat&) = delete;
    UI_clsCmdFormat& operator=(const UI_clsCmdFormat&) = delete;

    // ---- state and properties ----

    // Moving the view shifts every laid-out segment and caption slot and the
    // scroll bar; nothing is laid out again.
    int16_t Top() const { return top_; }
    void Top(int16_t value);
    int16_t Left() const { return left_; }
    void Left(int16_t value);
    // Scroll-bar steps per wheel notch.
    int16_t ScrollStep();
    void ScrollStep(int16_t value);
    // Text area plus scroll bar. A new size sets LayoutDirty; it reaches the
    // layout with the next new text.
    int16_t Width();
    void Width(int16_t value);
    int16_t Height() const { return height_; }
    void Height(int16_t value);
    int16_t TextWidth() const { return textWidth_; }
    // Last segment's Bottom minus Top.
    int32_t GetTextHeight() const;
    const std::string& ScrollBarName();
    const std::string& SkinName();
    const std::string& Cmd_String() const { return cmdString_; }
    int16_t MessageNum() const { return messageNum_; }
    int16_t GetCurMessID() const { return curMessId_; }

    int16_t GapRow = 0;
    int16_t Zorder = 0;
    bool Visible = false;
    bool IsRimFont = false;
    uint8_t HtmlChange = 0;  // 1 after a new text, 2 once the render pass compared the segments
    int16_t ScrollGap = 16;  // pixels per scroll-bar step
    std::string MessTitle;
    std::string MessID;
    uint8_t ShowScroll = 1;  // 1 always, 0 when the text is taller than the view, else never
    uint8_t LayoutDirty = 0;

    // ---- creation and text ----

    // Each sets Left and Top to 0, GapRow 3 and Visible, builds the scroll bar
    // (vertical) and places it at the text area's right edge with Max 6.
    void Create(const std::string& TexScrollTop, const std::string& TexScrollBot, const std::string& TexScrollMid,
                const std::string& TexScrollSlot);
    void CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot);
    void CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                        const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                        const std::string& SB_ButtonSlotName);

    // Shows a markup text. The same text as last time changes nothing but the
    // picture selection. The caller's text is left cleaned (no CR or LF,
    // trimmed). Errors reach the caller with what was done so far kept.
    void CmdFormat(std::string& strText);
    // Lays the current segments out again and resets the scroll range.
    std::string ComputeF_Rect();

    // ---- textures and captions ----

    // Replaces caption slot iIndex's text (and its spacer's); a countdown
    // restarts from the new number. Returns nothing for an index past the slots.
    void SetCaption(int16_t iIndex, const std::string& strText);
    // The slot's text; for a countdown the seconds left.
    std::string GetCaption(int16_t iIndex);
    // iPara 1: the highlight drawn over the selected picture. Otherwise a
    // picture under the key strIdRes, unless the key is taken.
    void LoadSprite(const TexturePtr& D3DTexture, float iTexWidth, float iTexHeight, const std::string& strIdRes,
                    int16_t iPara);
    void SelectPicture(const std::string& picId) { selectedPictureId_ = picId; }
    // The picture keys of a markup text's picture tags, joined by ";".
    static std::string Explain(const std::string& strText);

    // ---- drawing and pointer ----

    void Render();
    // The hit text of check_Area; the scroll bar then takes the pointer.
    std::string MouseIn(float X, float y, int16_t bClick, bool bMouseDown);
    // "1" NUL link data for a link click; "2" NUL id NUL left NUL top NUL right
    // NUL bottom for a picture click (which selects it); "0" NUL text NUL the
    // same rectangle for a picture hover; empty otherwise.
    std::string check_Area(float X, float y, int16_t bClick);
    // Releases every texture and the scroll bar; segments and texts stay.
    void Delete();

    // ---- message file ----

    // The markup of the message with that id in an XML message file.
    std::string SearchMess(const std::string& strPath, const std::string& strId);
    // Shows message TitleID of a message document.
    void ShowMess(const std::string& DesString, const std::string& TitleID);
    // Shows the section whose title carries id=TitleID; true when shown.
    bool ShowMessEx(const std::string& DesString, const std::string& TitleID);

    // ---- read-only views (owners and tests) ----

    const CmdSegmentList& Segments() const { return segments_; }
    const std::vector<CaptionSlot>& CaptionSlots() const { return slots_; }
    const std::vector<TextStrip>& TextStrips() const { return strips_; }
    const std::vector<SpriteEntry>& Sprites() const { return sprites_; }
    const std::string& SelectedPictureId() const { return selectedPictureId_; }
    UI_clsScrollBar& ScrollBar();

private:
    void StartCreation();
    void Shift(int32_t d, int32_t CmdSegment::*from, int32_t CmdSegment::*to, int32_t CaptionSlot::*box,
               int32_t CaptionSlot::*draw);
    void PlaceBar();
    void ReleaseTextTextures();
    void ScrollRange(int32_t maxBottom);
    bool SegmentsChanged();
    void BuildTextures();
    void FillSlots();
    void DrawStrips();
    void DrawSlot(size_t k, const std::string& text, bool rim);
    void UpdateCaptions(int16_t index);
    int32_t Remaining(const CaptionSlot& slot) const;
    int32_t ScrollOffset();
    void DrawClipped(const TexturePtr& texture, int32_t x, int32_t top, int32_t bottom, int32_t width);

    std::unique_ptr<UI_clsScrollBar> bar_;
    int16_t left_ = 0, top_ = 0, textWidth_ = 200, height_ = 200;
    std::string previousText_;
    std::string selectedPictureId_;
    std::string cmdString_;
    int16_t messageNum_ = 0, curMessId_ = 0;
    int64_t textTime_ = 0;  // clock when the current text was accepted
    CmdSegmentList segments_ = CmdSegmentList(1);
    CmdSegmentList previousSegments_ = CmdSegmentList(1);
    std::vector<CaptionSlot> slots_ = std::vector<CaptionSlot>(1);
    std::vector<TextStrip> strips_ = std::vector<TextStrip>(1);
    std::vector<SpriteEntry> sprites_ = std::vector<SpriteEntry>(1);
    TexturePtr highlight_;
    float highlightWidth_ = 0, highlightHeight_ = 0;
    std::unique_ptr<clsOperXML> messageDoc_;
};
