// Sections: helpers | UI_clsComboBox: state and input | pointer | items | how it looks |
//           layout | how it is built
#include "ui/controls/UI_clsComboBox.h"

#include <FreeImage.h>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "ui/controls/UI_clsButton.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modSkin.h"
#include "ui/lists/UI_clsListBox.h"
#include "ui/richtext/UI_clsLabel.h"

namespace {

// Colour key handed to LoadTextureFromFile in Create, so face pixels of this colour are keyed out.
constexpr int32_t kMagentaKey = D3DColorARGB(255, 255, 0, 255);
constexpr int32_t kOpaqueBlack = D3DColorARGB(255, 0, 0, 0);
constexpr int32_t kOpaqueWhite = D3DColorARGB(255, 255, 255, 255);
// Colour of all four vertices of every strip in the list frame that BuildListFrame fills.
constexpr int32_t kFrameColour = D3DColorARGB(255, 184, 213, 249);
// List tint used only by CreateFromSkin; CreateEx tints the list opaque black instead.
constexpr int32_t kSkinListTint = D3DColorARGB(255, 145, 184, 252);
// List height in pixels set by Create and CreateEx; CreateFromSkin passes 100 to the list's own
// builder instead.
constexpr int32_t kListHeight = 140;

// A list member's status as the run-time error it stands for.
void Check(int32_t status) {
    // Zero is success. Any other status becomes a RuntimeError, so a failing list call ends the
    // calling member after its earlier steps have already taken effect.
    if (status != 0) throw RuntimeError(status);
}

// Real division as the runtime does it: a zero divisor raises 11.
float Divide(float a, float b) {
    if (b == 0) throw RuntimeError(kErrDivisionByZero);
    return a / b;
}

// Reads the size of mip level 0. A null texture raises kErrObjectNotSet before GetLevelDesc is
// reached; CreateEx uses this to size both the face and the button.
void LevelSize(const TexturePtr& texture, int32_t& width, int32_t& height) {
    if (!texture) throw RuntimeError(kErrObjectNotSet);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, desc);
    width = desc.Width;
    height = desc.Height;
}

}  // namespace

// ---- UI_clsComboBox: state and input --------------------------------------------------------------

UI_clsComboBox::UI_clsComboBox() = default;

// Delete also runs here, so the textures and the children are released and, with logging on, their
// memory is subtracted.
UI_clsComboBox::~UI_clsComboBox() { Delete(); }

// Each child accessor builds its child on first use, so any member can reach the children before a
// Create. After Delete has reset them, the next call makes a fresh, empty child.
UI_clsListBox& UI_clsComboBox::List() {
    if (!list_) list_ = std::make_unique<UI_clsListBox>();
    return *list_;
}

UI_clsLabel& UI_clsComboBox::TextLabel() {
    if (!textLabel_) textLabel_ = std::make_unique<UI_clsLabel>();
    return *textLabel_;
}

UI_clsButton& UI_clsComboBox::DownButton() {
    if (!downButton_) downButton_ = std::make_unique<UI_clsButton>();
    return *downButton_;
}

// An equal value returns at once and skips the relayout. A new value reruns LayoutParts, which
// moves the list, the button and the label and rebuilds the frame.
void UI_clsComboBox::Left(float value) {
    if (value == left_) return;
    left_ = value;
    LayoutParts();
}

void UI_clsComboBox::Top(float value) {
    if (value == top_) return;
    top_ = value;
    LayoutParts();
}

// Sets both the current height and the closed box height without calling LayoutParts, so the
// children stay where they were until the next move or build.
void UI_clsComboBox::Height(float value) {
    height_ = value;
    boxHeight_ = value;
}

int16_t UI_clsComboBox::fontSize() { return List().fontSize(); }

void UI_clsComboBox::fontSize(int16_t value) {
    // The list goes first; if it fails, the label keeps its old size.
    Check(List().fontSize(value));
    TextLabel().fontSize(value);
}

int32_t UI_clsComboBox::fontcolor() { return List().fontcolor; }

void UI_clsComboBox::fontcolor(int32_t value) {
    List().fontcolor = value;
    TextLabel().color(value);
}

float UI_clsComboBox::ListHeight() { return static_cast<float>(List().Height()); }

// CLng rounds the value. MouseIn reads the list height live, so the hit region changes at once,
// but the drawn frame keeps the old height until the next layout.
void UI_clsComboBox::ListHeight(float value) { Check(List().Height(num::CLng(value))); }

float UI_clsComboBox::ListFontSize() { return List().fontSize(); }

void UI_clsComboBox::ListFontSize(float value) { Check(List().fontSize(num::CInt(value))); }

void UI_clsComboBox::OriginalWidth(float value) {
    if (value == originalWidth_) return;
    originalWidth_ = value;
    // The scale is current size over design size, e.g. width 200 over 100 gives scaleX_ 2. It is
    // only recomputed while width_ is positive; a 0 design value then raises after originalWidth_
    // has been stored.
    if (width_ > 0) scaleX_ = Divide(width_, value);
    LayoutParts();
}

void UI_clsComboBox::OriginalHeight(float value) {
    if (value == originalHeight_) return;
    originalHeight_ = value;
    if (height_ > 0) scaleY_ = Divide(height_, value);
    LayoutParts();
}

void UI_clsComboBox::text(const std::string& value) {
    text_ = value;
    TextLabel().caption(value);
}

void UI_clsComboBox::TextColor(int32_t value) { List().fontcolor = value; }

int16_t UI_clsComboBox::ListCount() { return List().Count(); }

int16_t UI_clsComboBox::listindex() { return List().selectitem(); }

// A pick with the mouse leaves LastListIndex alone, so writing the value
// written last does nothing even when another item was picked since.
void UI_clsComboBox::listindex(int16_t value) {
    // The stored index changes before Selected runs, so after a failing Selected a repeat of the
    // same value is still ignored.
    if (value == lastListIndex_) return;
    lastListIndex_ = value;
    Check(List().Selected(value));
    text(List().list(value));
}

std::string UI_clsComboBox::ListIndexKey() {
    UI_clsListBox& l = List();
    // Index 0 means nothing is selected; an empty key is returned without asking the list.
    if (l.selectitem() == 0) return {};
    int32_t status = 0;
    // GetItemKey reports failure through the status out-parameter, which is checked only after the
    // call returns.
    std::string key = l.GetItemKey(l.selectitem(), &status);
    Check(status);
    return key;
}

void UI_clsComboBox::FontName(const std::string& value) {
    if (value == fontName_) return;
    fontName_ = value;
    Check(List().FontName(value));
    TextLabel().FontName(value);
}

std::string UI_clsComboBox::DownButtonName() { return DownButton().ButtonSkinName(); }
std::string UI_clsComboBox::ScrollBarName() { return List().ScrollBarName(); }
std::string UI_clsComboBox::ListBoxBGName() { return List().BackGroundName(); }

// ---- pointer ----------------------------------------------------------------------------------------

void UI_clsComboBox::CloseList() {
    // No relayout is needed: LayoutParts places the list below boxHeight_ while open and below
    // height_ while closed, and these are now equal.
    List().Visible = false;
    height_ = boxHeight_;
}

int32_t UI_clsComboBox::MouseIn(int32_t X, int32_t y, bool MouseDown, bool IsClick) {
    // Returning here leaves isOverBox_ as it was, so the hover face can stay shown while the box
    // is hidden or rendering is off.
    if (!Visible || UIRenderFlag == 0) return kComboOutside;
    UI_clsListBox& l = List();
    const float fx = static_cast<float>(X), fy = static_cast<float>(y);
    // The region takes in the list band whether the list is open or not.
    const bool inside = fx >= left_ && fx <= left_ + width_ && fy >= top_ &&
                        fy <= top_ + boxHeight_ + static_cast<float>(l.Height());
    // Only a press outside closes the list; merely moving away leaves it open. Example: with top
    // 100, box height 20 and list height 140, y from 100 to 260 counts as inside even while the
    // list is closed.
    if (!inside) {
        if (MouseDown) CloseList();
        isOverBox_ = false;
        return kComboOutside;
    }
    int32_t result = kComboOutside;
    // While the list is closed, height_ equals boxHeight_, so a point in the list band keeps
    // kComboOutside. Held wins over click, and click wins over hover.
    if (l.Visible || fy <= top_ + height_) result = MouseDown ? kComboHeld : (IsClick ? kComboClick : kComboOver);
    // The button sees every frame's input. The list is asked only while open, so a hidden list
    // never reacts.
    const int32_t button = DownButton().MouseIn(fx, fy, IsClick, MouseDown, false);
    const int32_t picked = l.Visible ? l.MouseIn(X, y, IsClick, MouseDown, false) : listbox::kNothing;
    // A click anywhere on the box row, or a click reported by the button, toggles the list.
    // Opening grows height_ to box plus list plus 2, e.g. 20 + 140 + 2 = 162. Closing keeps the
    // result already computed.
    if ((IsClick && fy <= top_ + boxHeight_) || button == kButtonClick) {
        if (l.Visible) {
            CloseList();
        } else {
            l.Visible = true;
            height_ = boxHeight_ + static_cast<float>(l.Height()) + 2;
            result = kComboClick;
        }
    }
    // A pick copies the selected item's text but leaves lastListIndex_ untouched. The picked value
    // was taken before the toggle above, using the old visibility.
    if (picked == listbox::kClick) {
        const int16_t i = l.selectitem();
        if (i > 0) text(l.list(i));
        CloseList();
    }
    // Render uses this to choose the hover face, and it covers only the box row, never the list
    // band.
    isOverBox_ = fy <= top_ + boxHeight_;
    return result;
}

// ---- items ------------------------------------------------------------------------------------------

void UI_clsComboBox::AddItem(const std::string& Item, const std::string& key) {
    // Each item is added with 0 and opaque white as the list's extra arguments; the key may be
    // empty.
    Check(List().add(Item, 0, key, kOpaqueWhite));
}

void UI_clsComboBox::Clear() {
    // If the list fails to clear, the text and the last index stay as they were. Resetting
    // lastListIndex_ lets the next listindex write act again, whatever its value.
    Check(List().Clear());
    text_.clear();
    TextLabel().caption("");
    lastListIndex_ = 0;
}

std::string UI_clsComboBox::list(int16_t Index) { return List().list(Index); }

void UI_clsComboBox::RemoveItem(int16_t Index) {
    // The comparison is made before ReMove, while Index still names the item being removed.
    if (TextLabel().caption() == List().list(Index)) text("");
    Check(List().ReMove(Index));
}

// ---- how it looks -----------------------------------------------------------------------------------

void UI_clsComboBox::Render() {
    if (!Visible) return;
    // The frame and the list are drawn before the face, the label and the button, and only while
    // the list is open and rendering is on. With the texture unset, the strips draw in their
    // vertex colour.
    if (List().Visible && UIRenderFlag != 0) {
        UIDevice->SetTexture(0, nullptr);
        // A skinned box's list brings its own frame.
        if (comboBoxName_.empty())
            for (const auto& quad : listFrame_)
                UIDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UIVertex));
        Check(List().Render());
    }
    // A box without a hover face keeps its normal face under the pointer.
    const TexturePtr& face = isOverBox_ && hoverFace_.Texture ? hoverFace_.Texture : face_.Texture;
    // The whole design-size face is drawn at the box corner, stretched by the current scale.
    DrawSprite(face, 0, 0, originalWidth_, originalHeight_, left_, top_, scaleX_, scaleY_, 0, kOpaqueWhite, 0);
    TextLabel().Render();
    DownButton().Render();
}

// ---- layout -----------------------------------------------------------------------------------------

void UI_clsComboBox::LayoutParts() {
    UI_clsListBox& l = List();
    UI_clsButton& button = DownButton();
    UI_clsLabel& label = TextLabel();
    // Below the box while open, below the closed height while closed: the same place.
    const float h = l.Visible ? boxHeight_ : height_;
    // The list's left edge lines up with the box's left edge.
    Check(l.Left(num::CLng(left_)));
    Check(l.Top(num::CLng(top_ + h)));
    // The button is centred vertically using integer halving, e.g. h 20 and button height 15:
    // CLng(5) / 2 = 2, so the button sits at top + 2.
    button.Top(top_ + static_cast<float>(num::CLng(h - button.Height()) / 2));
    label.Top(top_ + static_cast<float>(num::CLng(h - label.Height()) / 2));
    // The list is 2 narrower than the box. The frame reaches from 1 left of the list to 3 right of
    // it, so it spans from 1 left of the box to 1 right of it.
    Check(l.Width(num::CLng(width_ - 2)));
    button.Left(left_ + width_ - button.Width() - 5);
    label.Left(left_ + 4);
    // The frame is rebuilt from the list's rectangle as read back after the moves above.
    BuildListFrame();
}

void UI_clsComboBox::BuildListFrame() {
    UI_clsListBox& l = List();
    // Four strips 2 wide, read from the list's own rectangle. Example: a list at (10, 50) sized
    // 198×140 gives a left strip at (9, 49) 2×142, a top strip at (9, 49) 202×2, a right strip at
    // (209, 49) and a bottom strip at (9, 190).
    const float x = static_cast<float>(l.Left()), y = static_cast<float>(l.Top());
    const float w = static_cast<float>(l.Width()), h = static_cast<float>(l.Height());
    const struct {
        float x, y, w, h;
    } strips[4] = {
        {x - 1, y - 1, 2, h + 2},      // left
        {x - 1, y - 1, w + 4, 2},      // top
        {x + w + 1, y - 1, 2, h + 2},  // right
        {x - 1, y + h, w + 4, 2},      // bottom
    };
    // Each strip fills one four-vertex set of listFrame_, which Render draws as a two-triangle
    // strip.
    for (int q = 0; q < 4; ++q)
        SetQuadVertices(strips[q].x, strips[q].y, strips[q].w, strips[q].h, kFrameColour, kFrameColour,
                        kFrameColour, kFrameColour, listFrame_[q], 1, 1);
}

// ---- how it is built --------------------------------------------------------------------------------

void UI_clsComboBox::ResetForBuild() {
    // Shared by Create and CreateEx only. CreateFromSkin sets just part of this state and keeps
    // the text, the last index, the position and any non-empty font name.
    Visible = true;
    left_ = top_ = 0;
    scaleX_ = scaleY_ = 1;
    text_.clear();
    lastListIndex_ = 0;
    fontName_ = "宋体";
    textColor_ = kOpaqueBlack;
}

void UI_clsComboBox::Create(const std::string& frameTexture, const std::string& adownTexture,
                            const std::string& TexScrollTop, const std::string& TexScrollBot,
                            const std::string& TexScrollMid, const std::string& TexScrollSlot) {
    ResetForBuild();
    // The box takes the image's size. The build ends with BuildListFrame rather than LayoutParts,
    // so the frame stays at the list's 0,0 until a changed Left or Top lays out.
    face_ = LoadTextureFromFile(frameTexture, UIDevice, kMagentaKey);
    width_ = originalWidth_ = static_cast<float>(face_.Width);
    height_ = originalHeight_ = boxHeight_ = static_cast<float>(face_.Height);
    DownButton().Create(adownTexture, 0, 0, "新宋体", 9, -1, -1);
    TextLabel().fontSize(10);
    UI_clsListBox& l = List();
    Check(l.Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, "", -1, 0));
    l.Visible = false;
    Check(l.fontSize(9));
    Check(l.FontName("宋体"));
    Check(l.Left(0));
    Check(l.Top(0));
    Check(l.Width(num::CLng(width_)));
    Check(l.Height(kListHeight));
    TextLabel().Create();
    TextLabel().FontName("宋体");
    BuildListFrame();
}

void UI_clsComboBox::CreateEx(TexturePtr frameTexture, TexturePtr adownTexture, FIBITMAP* TexScrollTop,
                              FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot) {
    ResetForBuild();
    // The old face is subtracted from the memory count before it is replaced, and the new one is
    // added after. A null face texture raises in LevelSize after the old face has already been
    // dropped.
    if (UIState.LogOn) SubTextureMemory(face_.Texture);
    face_.Texture = std::move(frameTexture);
    LevelSize(face_.Texture, face_.Width, face_.Height);
    width_ = originalWidth_ = static_cast<float>(face_.Width);
    height_ = originalHeight_ = boxHeight_ = static_cast<float>(face_.Height);
    int32_t bw = 0, bh = 0;
    LevelSize(adownTexture, bw, bh);
    DownButton().CreateEx(std::move(adownTexture), bw, bh, "宋体", 10, kOpaqueBlack, -1, 0, 0);
    if (UIState.LogOn) AddTextureMemory(face_.Texture);
    UI_clsListBox& l = List();
    // The list is built from the caller's bitmaps, then shows white items on black at transparency
    // 200.
    Check(l.CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, nullptr, -1, 0));
    l.Visible = false;
    Check(l.Left(0));
    Check(l.Top(0));
    Check(l.FontName("宋体"));
    Check(l.fontSize(9));
    Check(l.Width(num::CLng(width_)));
    Check(l.Height(kListHeight));
    l.fontcolor = kOpaqueWhite;
    Check(l.AlphaColor(kOpaqueBlack));
    Check(l.SetTransparency(200));
    TextLabel().Create();
    TextLabel().FontName("宋体");
    LayoutParts();
}

void UI_clsComboBox::CreateFromSkin(const std::string& SkinName, const std::string& ComboBoxName,
                                    const std::string& DownButtonName, const std::string& SB_ButtonUpName,
                                    const std::string& SB_ButtonDownName, const std::string& SB_ButtonRollName,
                                    const std::string& SB_ButtonSlotName, const std::string& ListBoxBGName,
                                    int32_t Width) {
    // An unknown style leaves both faces unchanged, so the box takes whatever face size it already
    // had (0 on a new object). The normal face is the three slices composed to Width.
    if (const SkinStyle* style = FindSkinStyle(SkinName, SkinKind::ComBoxs, ComboBoxName)) {
        engine::FiBitmap normal = ComposeThreeSlice(*style, Width);
        face_.Texture = DibToTexture(normal.Get(), face_.Width, face_.Height);
        // The hover pieces 3..5 take slots 0..2 of a scratch style.
        SkinStyle hover;
        for (int k = 0; k < 3; ++k) {
            // A missing hover piece stays empty. Present pieces are cloned, so the scratch style
            // holds copies of its own.
            if (style->Piece[k + 3]) hover.Piece[k].Reset(FreeImage_Clone(style->Piece[k + 3].Get()));
            hover.Width[k] = style->Width[k + 3];
            hover.Height[k] = style->Height[k + 3];
        }
        engine::FiBitmap hovered = ComposeThreeSlice(hover, Width);
        hoverFace_.Texture = DibToTexture(hovered.Get(), hoverFace_.Width, hoverFace_.Height);
    }
    Visible = true;
    scaleX_ = scaleY_ = 1;
    // The font name survives a rebuild unless it is empty.
    if (fontName_.empty()) fontName_ = "宋体";
    skinName_ = SkinName;
    comboBoxName_ = ComboBoxName;
    width_ = originalWidth_ = static_cast<float>(face_.Width);
    height_ = originalHeight_ = boxHeight_ = static_cast<float>(face_.Height);
    DownButton().CreateFromSkin(SkinName, DownButtonName);
    DownButton().Visible = true;
    UI_clsListBox& l = List();
    Check(l.CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName, SB_ButtonSlotName,
                           num::CLng(width_), 100, ListBoxBGName, "", "", 0));
    l.Visible = false;
    Check(l.FontName(fontName_));
    Check(l.AlphaColor(kSkinListTint));
    Check(l.SetTransparency(200));
    l.AlwaysSelect = true;
    TextLabel().Create();
    TextLabel().FontName("宋体");
    LayoutParts();
}

void UI_clsComboBox::SetWidthHeight(int32_t ComboBoxWidth, int32_t ComboBoxHeight, int32_t buttonWidth,
                                    int32_t ButtonHeight) {
    // Only the design sizes change here; width_ and height_ stay, and the scale is current over
    // design, e.g. 200 over 100 gives 2. The button is sized directly.
    originalWidth_ = static_cast<float>(ComboBoxWidth);
    originalHeight_ = static_cast<float>(ComboBoxHeight);
    UI_clsButton& button = DownButton();
    button.Width(static_cast<float>(buttonWidth));
    button.Height(static_cast<float>(ButtonHeight));
    button.OriginalWidth(buttonWidth);
    button.OriginalHeight(ButtonHeight);
    scaleX_ = Divide(width_, originalWidth_);
    scaleY_ = Divide(height_, originalHeight_);
    LayoutParts();
}

void UI_clsComboBox::Delete() {
    // Memory is subtracted only while logging is on, matching the adds in the builders.
    if (UIState.LogOn) {
        SubTextureMemory(face_.Texture);
        SubTextureMemory(hoverFace_.Texture);
    }
    face_.Texture.reset();
    hoverFace_.Texture.reset();
    // Each child is deleted, then its pointer is reset, so the next accessor call makes a fresh
    // child.
    if (textLabel_) textLabel_->Delete();
    if (list_) list_->Delete();
    if (downButton_) downButton_->Delete();
    textLabel_.reset();
    list_.reset();
    downButton_.reset();
}
