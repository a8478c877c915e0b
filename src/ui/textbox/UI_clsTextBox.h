// The toolkit's text control in three styles: 1 a single-line edit box, 2 a
// multi-line edit box, 3 a read-only chat view with emoticons, links and
// channel colours.
//
// An edit box keeps its text as character cells, one per character or
// emoticon, each with its own small texture; Cells(0) is the anchor that
// holds the start of the text. In text an emoticon is its key ("/" and the
// face key) and a link is Chr(30) key Chr(28) text Chr(31); the key's fields
// are separated by Chr(28) too.
//
// The members are split over several files by group:
//   UI_clsTextBox.cpp         construction, properties, focus, links, teardown
//   UI_clsTextBoxFaces.cpp    the box's emoticon table and key lookup
//   UI_clsTextBoxSingle.cpp   single-line layout and window
//   UI_clsTextBoxRender.cpp   drawing, caret blink, selection
//   UI_clsTextBoxKeys.cpp     typing, caret keys, deletion, clipboard
//   UI_clsTextBoxMulti.cpp    multi-line rows, editing and emoticon insertion
//   UI_clsTextBoxChat.cpp     chat view messages, pieces, window, filter;
//                             typing a text into an edit box; sent lines
//   UI_clsTextBoxMouse.cpp    pointer: focus, caret, drag selection, links
//
// Properties whose let side does more than store are accessor pairs
// (Left() / Left(v)); plain stored properties are public fields. Public
// members the hall calls from its event handlers (keys, Render) return an
// error number (0 on success); the others raise RuntimeError.
//
// Sections: records | UI_clsTextBox: state and input | how it looks | how it
//           is built | private groups
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modResTables.h"

class UI_clsScrollBar;
class clsOperXML;
struct FIBITMAP;

// ---- records --------------------------------------------------------------------------------

// One character or emoticon of an edit box.
struct CharCell {
    int32_t X = 0, Y = 0;           // top-left in scene pixels
    int32_t Width = 0, Height = 0;  // glyph size, or an emoticon's frame size
    TexturePtr Texture;             // the glyph's own texture, or the emoticon's sheet
    int16_t Frame = 0;              // animation frame of an emoticon cell
    std::string Text;               // the character, or the emoticon's key
    int16_t Row = 0;                // row of a multi-line box, from 0
    uint8_t IsFace = 0;             // 1: emoticon cell
    int16_t FaceIndex = 0;          // entry of PictureInfo
    float Scale = 0;                // drawing scale; right edge = X + Scale × Width
    int16_t RowHeight = 0;          // height of the cell's row (multi-line)
    bool IsLink = false;
    std::string LinkKey;
    bool IsLinkStart = false;       // first cell of its link
    int16_t LinkLength = 0;         // cells of the link, held by every cell of it
    int32_t GlyphTop = 0;           // glyph offset inside its row
};

// One message of a chat view.
struct ChatMessage {
    std::string Text;
    int16_t Channel = 0;
    int32_t Color = 0;
    int32_t LinkColor = 0;
    int16_t FirstCell = 0, LastCell = 0;  // its pieces in ChatCells
};

// One laid-out piece of a chat view: a text run, a link or an emoticon strip.
struct ChatCell {
    std::string Text;
    int16_t FaceIndex = 0;   // emoticon strip: entry of PictureInfo; 0 for text
    int32_t SrcY = 0;        // strip top inside the frame
    uint8_t StripKind = 0;   // 1 top, 2 middle, 3 bottom, 4 whole emoticon
    int32_t SrcHeight = 0;
    int16_t Frame = 0;
    int16_t Channel = 0;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    int32_t Color = 0;
    std::string LinkKey;
    TexturePtr Texture;
    int16_t Row = 0;         // hidden pieces hold their row minus 20000
};

// What a link key says about its text.
struct LinkHeader {
    int32_t Color = 0;
    bool LinkStyle = false;  // glyph style 8
    bool WellFormed = true;
};

// Ctrl with one of these key codes pastes into a text box (86 'V' and 118, the
// code of F7). Filters in front of a box ask the same question.
bool IsPasteKey(int16_t KeyCode, int16_t Shift);

// ---- UI_clsTextBox ----------------------------------------------------------------------------

class UI_clsTextBox {
public:
    UI_clsTextBox();
    ~UI_clsTextBox();
    UI_clsTextBox(const UI_clsTextBox&) = delete;
    UI_clsTextBox& operator=(const UI_clsTextBox&) = delete;

    // ---- state and input ----

    int16_t WidthFrame() const { return widthFrame_; }
    // Rebuilds the text area and the frame edges for the bar side; cells stay.
    void WidthFrame(int16_t value);
    int16_t RowHeight() const { return rowHeight_; }
    void RowHeight(int16_t value);  // recomputes ShowRows

    bool Enabled() const { return enabled_; }
    void Enabled(bool value);  // false takes the focus away; a chat view never keeps it
    bool VisibleScrollBar();
    void VisibleScrollBar(bool value);

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    // Geometry update: a changed value moves the text area and re-places the cells.
    void Left(float value);
    void Top(float value);
    void Width(float value);
    void Height(float value);

    int16_t Style() const { return style_; }
    void Style(int16_t value) { style_ = value; }  // nothing is rebuilt

    // Selection ends as cell indexes; -1 is "no selection". Values beyond the
    // cells are brought back to the last cell.
    int16_t SelStart() const { return selStart_; }
    void SelStart(int16_t value);
    int16_t SelEnd() const { return selEnd_; }
    int16_t SelLength() const;
    // SelEnd = SelStart + value (overflow raises 6), the caret to SelEnd.
    void SelLength(int16_t value);

    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);  // a different name re-measures the row height
    int16_t fontSize() const { return fontSize_; }
    void fontSize(int16_t value);
    std::string ScrollBarName();
    std::string SkinName();

    std::string text() const;
    // Clears the selection, then rebuilds the cells (single-line box).
    void text(const std::string& value);

    int32_t FrameColor() const { return frameColor_; }
    void FrameColor(int32_t value);  // rebuilds the background quad

    bool GetFocus() const { return focused_; }
    // Stores the flag (kept only on an enabled box of style 1 or 2) and shows
    // the caret at once.
    void setFocus(bool value);

    // Alpha of the background fill (value Mod 256).
    void SetTransparency(int16_t Trans);

    // Typed character: its code-page-936 code, a double-byte character as one
    // 16-bit value with the lead byte high. Returns an error number.
    int32_t KeyPressChange(int16_t KeyAscii);
    // Caret keys, Delete, Backspace and Ctrl+C/V/X (Shift 2 = Ctrl alone).
    int32_t KeyDownChange(int16_t KeyCode, int16_t Shift);

    // ---- emoticons ----

    void LoadSprite(const std::string& strKeyFace, const std::string& path, int16_t iSpriteWidth,
                    int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                    int16_t iSpeed, int32_t lngColorKey);
    void LoadSpriteRes(const std::string& strKeyFace, const std::string& path, int16_t iSpriteWidth,
                       int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                       int16_t iSpeed, int32_t lngColorKey);
    void LoadSpriteFromMemory(const std::string& strKeyFace, const std::vector<uint8_t>& TexArr,
                              int16_t iSpriteWidth, int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight,
                              int16_t iFrameCount, int16_t iSpeed, int32_t lngColorKey);
    void LoadSpriteTexture(const std::string& strKeyFace, const TexturePtr& texture, int16_t iSpriteWidth,
                           int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                           int16_t iSpeed, int32_t lngColorKey);
    // Emoticons (itype 1) or channel icons (itype 2) of a description file;
    // sheets from strGamePath + facepath, or (Res) toolkit resources by number.
    void LoadKeyWord(const std::string& path, const std::string& strGamePath, int16_t itype);
    void LoadKeyWordRes(const std::string& path, int16_t itype);
    // Appends every entry of the toolkit's FaceTable.
    void PictureInfoCopy();
    // Number of emoticon keys in a text.
    int16_t GetTextFaceNum(const std::string& text) const;

    // ---- multi-line boxes ----

    // Puts the emoticon whose key begins strKey at the caret (multi-line only).
    void InsertPicture(const std::string& strKey);

    // ---- chat view ----

    // Adds a message (or, with bAgain, lays out message textIndex again) and
    // scrolls. CR and LF are taken out of strText; a linkcolor of 0 becomes
    // lngColor. Returns an error number.
    int32_t AddText(std::string& strText, int32_t lngColor, int16_t itype, bool bAgain, int32_t& linkcolor,
                    int16_t textIndex, bool AutoScollFlag);
    // Shows the messages of the listed channels (positions from 1), or all
    // when bShowAllChat is -1. Returns an error number.
    int32_t FilterShow(const std::vector<int16_t>& iChatChannel, int16_t bShowAllChat);
    bool IsShowLast();
    int16_t GetSrollBarValue();
    int32_t ShowLast();
    int16_t MaxRowTextBox3() const;
    int32_t Clear();
    // A pressed button over a shown link piece or over the scroll bar.
    bool IsMouseDownLink(int32_t x, int32_t y, bool bMouseDown);
    // Types the text at the caret of an edit box, as one link when bSuperLink
    // (set to whether strSuperLink is a well-formed link key). Error number.
    int32_t AppendText(const std::string& strText, bool& bSuperLink, const std::string& strSuperLink);
    // Sent lines of a single-line box, walked back and forth with wrapping.
    int32_t AddSelfSpeak(const std::string& strText);
    std::string CrossUpText();
    std::string CrossDownText();

    // ---- pointer ----

    // Once per frame: press state, focus, caret, drag selection, wheel and,
    // in a chat view, the content of a clicked link ("" otherwise).
    std::string MouseIn(int32_t x, int32_t y, bool IsClick, bool MouseDown);

    // ---- how it looks ----

    // Draws the box: background, text, caret, selection or frame edges, scroll
    // bar; steps emoticon frames. Returns an error number.
    int32_t Render();

    // ---- how it is built ----

    // An empty ScrollTop means no scroll bar; ScrPos 1 puts it left, 2 right.
    void Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                const std::string& ScrollSlot, int16_t ScrPos, int16_t iFontSize, int16_t itype, int16_t iWidth,
                int16_t iHeight, bool bPassword, const std::string& strPath, const std::string& FontName);
    // The bar from four ready images (they stay the caller's); no bar without ScrollTop.
    void CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot, int16_t ScrPos, int16_t iFontSize, int16_t itype, int16_t iWidth,
                  int16_t iHeight, bool bPassword, const std::string& FontName);
    // The bar from a skin's button styles; none for an empty up-arrow name or a single-line box.
    void CreateFromSkin(const std::string& SkinName, const std::string& SB_ButtonUpName,
                        const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                        const std::string& SB_ButtonSlotName, int16_t ScrPos, int16_t iFontSize, int16_t itype,
                        int16_t iWidth, int16_t iHeight, bool bPassword, const std::string& FontName);

    // Releases the cells' and the table's textures and the scroll bar.
    void Delete();

    // ---- plain stored properties ----

    bool Visible = true;
    bool bPassword = false;
    int32_t TextColor = static_cast<int32_t>(0xFF000000u);
    int32_t CursorColor = static_cast<int32_t>(0xFF000000u);
    int16_t Zorder = 0;
    uint8_t TypeShow = 2;
    uint8_t TypeRoll = 1;
    int16_t NumberSpeak = 10;
    int16_t MaxLine = 100;
    int16_t ScrollBarStyle = 0;  // 1 left, 2 right, 3 no bar

    // ---- read-only views (owners and tests) ----

    const std::vector<CharCell>& Cells() const { return cells_; }
    const std::vector<FaceInfo>& PictureInfo() const { return pictureInfo_; }
    const std::vector<std::string>& ClipLines() const { return clipLines_; }
    int16_t CursorPos() const { return cursorPos_; }
    int16_t CursorPosMulti() const { return cursorPosMulti_; }
    const std::vector<ChatMessage>& ChatMessages() const { return chatMessages_; }
    const std::vector<ChatCell>& ChatCells() const { return chatCells_; }
    const std::vector<std::string>& SpeakHistory() const { return speakHistory_; }
    int16_t TopRow() const { return topRow_; }
    int16_t BottomRow() const { return bottomRow_; }
    uint8_t MouseState() const { return mouseState_; }
    uint8_t MouseSelect() const { return mouseSelect_; }
    int16_t FirstShowCell() const { return firstShowCell_; }
    int16_t LastShowCell() const { return lastShowCell_; }
    float TextLeft() const { return textLeft_; }
    float TextTop() const { return textTop_; }
    float TextWidth() const { return textWidth_; }
    float TextHeight() const { return textHeight_; }
    int16_t ShowRows() const { return showRows_; }
    int16_t ScrollBarSpace() const { return scrollBarSpace_; }
    int16_t Alpha() const { return alpha_; }
    int64_t CursorTime() const { return cursorTime_; }
    const UIVertex* BackVertices() const { return backVertices_; }
    const UIVertex* FrameTopVertices() const { return frameTopVertices_; }
    const UIVertex* FrameSideVertices() const { return frameSideVertices_; }
    const UIVertex* FrameBottomVertices() const { return frameBottomVertices_; }
    // The embedded bar; made (unbuilt) when the box has none.
    UI_clsScrollBar& ScrollBar();

    // The link header of a key: colour and style of the link text and
    // whether an edit box keeps it as a link.
    LinkHeader ParseLinkHeader(const std::string& key, int32_t defaultColor) const;
    static int32_t ChannelColor(int16_t code);

private:
    // Tests reach the cells of the layouts that fill them elsewhere.
    friend class TextBoxTestAccess;

    enum class BarSource { Files, Textures, Skin };
    struct BarArgs;

    // ---- construction and geometry ----
    void Construct(BarSource source, const BarArgs& bar, int16_t ScrPos, int16_t iFontSize, int16_t itype,
                   int16_t iWidth, int16_t iHeight, bool password, const std::string& fontName);
    void MakeBar(BarSource source, const BarArgs& bar);
    void TextAreaForBarSide(int16_t side);
    void BuildFrameEdges();
    void BuildBackVertices();
    void MeasureRowHeight();
    // Chat views: mode and delta as RelayoutChat takes them.
    void GeometryChanged(int16_t chatMode, int16_t delta = 0);
    void RemoveZeroLinks();
    // A link of an edit box's text starting at chars[i] (Chr(30)): its key,
    // text, colour and the index of its Chr(31). False when the end marker or
    // the separator is missing or the key is not accepted.
    struct EditLink {
        size_t End = 0;
        std::string Key;
        std::u32string Text;
        int32_t Color = 0;
        int16_t Length = 0;
    };
    bool ReadEditLink(std::u32string_view chars, size_t i, EditLink& link) const;
    // Single-line: 1 + the cell at which a walk back from lastShown first
    // passes the text width; 0 when everything fits.
    int32_t FirstShownBackFrom(int32_t lastShown) const;
    void PlaceBarAndTextArea(float extraLeft);

    // ---- cells ----
    int16_t LastIndex() const;  // raises 6 beyond 32,767 cells
    CharCell& Cell(int32_t index);
    const CharCell& Cell(int32_t index) const;
    double Advance(int32_t index) const;
    double Right(int32_t index) const;
    int32_t Gap() const;
    void MakeCharCell(CharCell& cell, const std::string& ch, int32_t colour, bool linkStyle, bool rim = false);
    void MakeFaceCell(CharCell& cell, int16_t k);
    void PlaceFaceVertically(CharCell& cell) const;
    void ReleaseCellTexture(CharCell& cell);
    bool HasSelection() const;
    void ClearSelection();
    void RestartBlink();

    // ---- emoticon table ----
    void AppendSprite(const std::string& key, TexturePtr texture, int16_t iSpriteWidth, int16_t iSpriteHeight,
                      int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed);
    void LoadKeyWordFile(const std::string& path, const std::string* gamePath, int16_t itype);
    int16_t FindFaceKey(std::string_view text) const;
    int16_t FaceFrames(int16_t k) const;

    // ---- single-line layout ----
    void SetTextSingle(const std::string& value);
    void AlignToLastShown();
    int16_t ConvertFaceKeysSingle();
    void RelayoutSingle();
    void LastShownFrom(int32_t first, int32_t upTo);

    // ---- multi-line layout ----
    void FlowFrom(int32_t from);
    int16_t CellsOnRow(int32_t row, int32_t upTo) const;
    int32_t FirstCellOfRow(int32_t row) const;
    int32_t LastCellOfRow(int32_t row) const;
    int16_t RowsFromBottom(int32_t fromRow, int32_t gap, int32_t& sum, bool& overflow) const;
    int16_t CountShowRows(int32_t first) const;
    void LayoutShownRows();
    void UpdateCaretColumn();
    void RelayoutMulti();
    void KeepCaretRowVisible(bool flag);
    void UpdateScrollMaxMulti();
    void SetScrollMaxMulti(int32_t max);
    void MakePastedCell(CharCell& cell, const std::string& unit);
    void InputCharMulti(int16_t KeyAscii, bool isLink = false, bool linkStart = false, int16_t linkLength = 0,
                        const std::string& linkKey = {}, int32_t linkColor = 0, bool keepLink = false);
    void DeleteMulti(bool refuse, int16_t offset, bool back, bool del);
    void PasteMulti();
    int16_t ConvertFaceKeysMulti();
    void SetTextMulti(const std::string& value);
    void CaretRightMulti();
    void CaretLeftMulti();
    void PlaceCaretMulti(float x, float y);
    int16_t CaretIntoRow(int32_t row, float x, bool& hit);
    void EraseCells(int32_t from, int32_t to);
    bool TakeClipboardText(const std::string& unless);

    // ---- chat view ----
    struct Pen;
    void AddMessage(std::string& strText, int32_t lngColor, int16_t itype, bool bAgain, int32_t& linkcolor,
                    int16_t textIndex, bool AutoScollFlag);
    int32_t GreatestRow() const;
    void SetTextChat(const std::string& value);
    void PlaceTextRun(std::vector<ChatCell>& work, std::string run, int32_t colour, Pen& pen,
                      const std::string& linkKey, bool linkStyle);
    void PlaceEmoticon(std::vector<ChatCell>& work, int16_t idx, int32_t colour, Pen& pen);
    void NewChatLine(Pen& pen) const;
    bool TrimMessages();
    void SetRowWindow(int16_t mode, bool AutoScollFlag);
    void RelayoutChat(int16_t mode, int16_t delta);
    void ReleaseChatTexture(ChatCell& piece);
    int32_t ChatLinkAt(int32_t x, int32_t y);

    // ---- pointer ----
    void TrackMouseSelection(int32_t x, int32_t y, bool MouseDown);
    void DragSelection(int32_t x, int32_t y);
    void PlaceShownWindow();
    int16_t RowAtPoint(float y);

    // ---- drawing ----
    void RenderSingleLine(int64_t now);
    void RenderMultiLine(int64_t now);
    void RenderChat(int64_t now);
    void DrawSelectionMulti();
    void StepsDue(int64_t now);
    void StoreSteps(int64_t now);
    void DrawFaceCell(CharCell& cell, float scale);
    void DrawQuad(const UIVertex v[4]) const;
    void UnbindTexture() const;

    // ---- keys and clipboard ----
    void InputCharSingle(int16_t KeyAscii, bool isLink = false, bool linkStart = false, int16_t linkLength = 0,
                         const std::string& linkKey = {}, int32_t linkColor = 0, bool keepLink = false);
    static std::string KeyAsciiToChar(int16_t KeyAscii);
    void BreakLinkAt(int32_t index, int16_t mode);
    void PlaceCaretAtPoint(float x, float y);
    bool CaretToShownCell(float x);
    void DeleteChar(bool refuse, int16_t offset, bool back, bool del);
    void DeleteSingle(bool refuse, int16_t offset, bool back, bool del);
    void RemoveSelectedCells(int16_t lo, int16_t hi);
    void CaretRight();
    void CaretLeft();
    void CopySelection();
    void CutSelection();
    void PasteText();
    void SplitClipText(const std::string& text);
    void PasteSingle();
    void FillPastedCells(int32_t from, int32_t n);
    void RefreshMultiLayout();

    // ---- members ----
    std::vector<ChatCell> chatCells_;
    std::vector<ChatMessage> chatMessages_;
    std::vector<CharCell> cells_;
    std::vector<TextCell> wrapLines_;
    bool enabled_ = false;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    float textLeft_ = 0, textTop_ = 0, textWidth_ = 0, textHeight_ = 0;
    int16_t style_ = 0;
    int32_t frameColor_ = static_cast<int32_t>(0xFFFFFFFFu);
    int16_t fontSize_ = 0;
    std::string fontName_;
    int16_t cursorPos_ = 0;
    int16_t cursorPosMulti_ = 0;
    bool focused_ = false;
    int16_t topRow_ = 0, bottomRow_ = 0;
    UIVertex backVertices_[4];
    UIVertex cursorVertices_[4];
    std::vector<FaceInfo> pictureInfo_;
    int16_t rowHeight_ = 0;
    int16_t scrollBarSpace_ = 0;
    int64_t cursorTime_ = 0;
    int16_t firstShowCell_ = 1, lastShowCell_ = 0;
    const std::string faceMark_ = "/";
    const std::string linkStart_ = "\x1E";
    const std::string linkEnd_ = "\x1F";
    const std::string linkSeparator_ = "\x1C";
    int16_t widthFrame_ = 0;
    int16_t alpha_ = 0;
    std::unique_ptr<UI_clsScrollBar> scrollBar_;
    int16_t showRows_ = 0;
    uint8_t mouseSelect_ = 0;
    int16_t selStart_ = -1, selEnd_ = -1;
    UIVertex selVertices_[4];
    UIVertex frameTopVertices_[4], frameSideVertices_[4], frameBottomVertices_[4];
    std::vector<std::string> clipLines_;
    std::unique_ptr<clsOperXML> keyWordXml_;
    uint8_t mouseState_ = 0;
    std::vector<std::string> speakHistory_;
    int16_t speakIndex_ = 0, speakUpIndex_ = 0, speakDownIndex_ = 0;
    // Emoticon entries that step their frame in the frame being drawn.
    std::vector<uint8_t> stepsDue_;
};
