// Combo box: a box face with the current text, a drop-down button at its right
// end and a list box that hangs below the box while open. MouseIn opens,
// closes and picks; the list does its own hover, scrolling and wheel.
//
// A failing child operation (a list member's status, a button or label error)
// ends the combo box member there and is raised to the caller as RuntimeError;
// what was done before stays done. MouseIn never raises.
//
// Properties whose let side does more than store are accessor pairs; plain
// stored properties are public fields.
//
// Sections: codes | UI_clsComboBox: state and input | items | how it looks |
//           how it is built
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/D3D8.h"
#include "ui/core/UI_modFuns.h"

class UI_clsButton;
class UI_clsLabel;
class UI_clsListBox;
struct FIBITMAP;

// ---- codes ------------------------------------------------------------------------------------

// What MouseIn reports.
enum ComboMouse : int32_t {
    kComboOutside = 0,  // also hidden, render flag off, or the list band while closed
    kComboOver = 1,
    kComboHeld = 2,
    kComboClick = 3,    // including the clicks that open, close and pick
};

// ---- UI_clsComboBox -------------------------------------------------------------------------------

class UI_clsComboBox {
public:
    UI_clsComboBox();
    ~UI_clsComboBox();
    UI_clsComboBox(const UI_clsComboBox&) = delete;
    UI_clsComboBox& operator=(const UI_clsComboBox&) = delete;

    // ---- state and input ----

    // A new value moves the children; an equal one does nothing.
    float Left() const { return left_; }
    void Left(float value);
    float Top() const { return top_; }
    void Top(float value);
    // Stored only.
    float Width() const { return width_; }
    void Width(float value) { width_ = value; }
    // The box height while closed, box and open list while open; the let sets
    // both (no layout).
    float Height() const { return height_; }
    void Height(float value);
    float BoxHeight() const { return boxHeight_; }

    // The list's, and the label's on the let.
    int16_t fontSize();
    void fontSize(int16_t value);
    int32_t fontcolor();
    void fontcolor(int32_t value);
    float ListHeight();
    void ListHeight(float value);
    float ListFontSize();
    void ListFontSize(float value);
    // Design size of the face; a new value sets the face scale and lays out.
    float OriginalWidth() const { return originalWidth_; }
    void OriginalWidth(float value);
    float OriginalHeight() const { return originalHeight_; }
    void OriginalHeight(float value);
    // The shown text; the list's selection is not changed.
    const std::string& text() const { return text_; }
    void text(const std::string& value);
    // Reads the stored colour; the let colours the list's items only.
    int32_t TextColor() const { return textColor_; }
    void TextColor(int32_t value);
    int16_t ListCount();
    // The selected item (0 none). Writing selects the item and shows its
    // text, unless the value equals the one last written.
    int16_t listindex();
    void listindex(int16_t value);
    std::string ListIndexKey();
    // A changed name goes to the list and the label.
    const std::string& FontName() const { return fontName_; }
    void FontName(const std::string& value);
    const std::string& SkinName() const { return skinName_; }
    const std::string& ComboBoxName() const { return comboBoxName_; }
    std::string DownButtonName();
    std::string ScrollBarName();
    std::string ListBoxBGName();

    // One frame of pointer input; see ComboMouse.
    int32_t MouseIn(int32_t X, int32_t y, bool MouseDown, bool IsClick);

    // ---- items ----

    void AddItem(const std::string& Item, const std::string& key = "");
    void Clear();
    std::string list(int16_t Index);  // "" outside 1..count
    // Clears the shown text when it is the removed item's.
    void RemoveItem(int16_t Index);

    // ---- how it looks ----

    void Render();

    // ---- how it is built ----

    // Face, button and scroll bar from image files (magenta keyed out); the
    // children are placed by the first move.
    void Create(const std::string& frameTexture, const std::string& adownTexture, const std::string& TexScrollTop,
                const std::string& TexScrollBot, const std::string& TexScrollMid, const std::string& TexScrollSlot);
    // Face and button from ready textures (shared), the scroll bar from four
    // bitmaps that stay the caller's.
    void CreateEx(TexturePtr frameTexture, TexturePtr adownTexture, FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot,
                  FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot);
    // Faces from a ComBoxs style composed to Width (pieces 0..2 normal, 3..5
    // hover), the button and the list from the skin's styles.
    void CreateFromSkin(const std::string& SkinName, const std::string& ComboBoxName,
                        const std::string& DownButtonName, const std::string& SB_ButtonUpName,
                        const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                        const std::string& SB_ButtonSlotName, const std::string& ListBoxBGName, int32_t Width);
    // Design sizes of the face and the button; a 0 box size raises 11 after
    // the button was resized.
    void SetWidthHeight(int32_t ComboBoxWidth, int32_t ComboBoxHeight, int32_t buttonWidth, int32_t ButtonHeight);
    // Releases the faces and the children.
    void Delete();

    // ---- plain stored properties ----

    bool Visible = false;  // the children are not touched
    std::string Tag;
    int16_t Zorder = 0;

    // ---- read-only views (the children are made on first use) ----

    UI_clsListBox& List();
    UI_clsLabel& TextLabel();
    UI_clsButton& DownButton();
    const TextureInfo& Face() const { return face_; }
    const TextureInfo& HoverFace() const { return hoverFace_; }
    const UIVertex (&ListFrame() const)[4][4] { return listFrame_; }
    bool IsOverBox() const { return isOverBox_; }
    int16_t LastListIndex() const { return lastListIndex_; }
    float ScaleX() const { return scaleX_; }
    float ScaleY() const { return scaleY_; }

private:
    void LayoutParts();
    void BuildListFrame();
    void CloseList();
    void ResetForBuild();

    float left_ = 0, top_ = 0, width_ = 0, height_ = 0, boxHeight_ = 0;
    std::string text_, fontName_;
    int32_t textColor_ = 0;
    int16_t lastListIndex_ = 0;
    float originalWidth_ = 0, originalHeight_ = 0, scaleX_ = 0, scaleY_ = 0;
    std::string skinName_, comboBoxName_;
    std::unique_ptr<UI_clsListBox> list_;
    std::unique_ptr<UI_clsLabel> textLabel_;
    std::unique_ptr<UI_clsButton> downButton_;
    TextureInfo face_, hoverFace_;
    UIVertex listFrame_[4][4] = {};
    bool isOverBox_ = false;
};
