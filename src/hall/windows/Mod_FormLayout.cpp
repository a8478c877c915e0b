// Sections: conversions | creators | banners | build state and steps | window element |
//           kinds | CreateFormFromXML
#include "hall/windows/Mod_FormLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "base/mod_RAzozodOz.h"
#include "hall/windows/Mod_Form.h"
#include "platform/DataFilePath.h"

// ---- conversions --------------------------------------------------------------------------------

namespace layout {
namespace {

// Rounds v with num::RoundHalfEven and gives no value when v is NaN or the rounded result lies
// outside T's range. For example, 40000 fails for int16_t, whose range ends at 32767, but passes
// for int32_t.
template <typename T>
std::optional<T> Fit(double v) {
    // This check must come first: NaN compares false against both bounds below, so without it NaN
    // would reach the cast.
    if (std::isnan(v)) return std::nullopt;
    const double r = num::RoundHalfEven(v);
    // Both limits are compared as doubles; every int16_t and int32_t limit converts to double
    // exactly, so a value on the boundary is still accepted.
    if (r < static_cast<double>(std::numeric_limits<T>::min()) || r > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(r);
}

}  // namespace

// Number and Number16 always run the text through num::Val and then through Fit, so they fail only
// on the range or NaN checks, never on the text itself.
std::optional<int32_t> Number(std::string_view text) { return Fit<int32_t>(num::Val(text)); }
std::optional<int16_t> Number16(std::string_view text) { return Fit<int16_t>(num::Val(text)); }
// Unrounded keeps Val's double with no rounding or range check. It is used where fractions matter:
// a progress value, a file animation's frame count, a text box style.
double Unrounded(std::string_view text) { return num::Val(text); }

// StrictNumber differs from the Val readers in that a RuntimeError from num::CDbl becomes no
// value. The layout steps that read through it then skip their call instead of using a fallback
// number.
std::optional<double> StrictNumber(std::string_view text) {
    try {
        return num::CDbl(text);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// StrictNumber16 is the CDbl reading narrowed to 16 bits by Fit, so a text CDbl refuses and a
// value beyond ±32767 both give no value.
std::optional<int16_t> StrictNumber16(std::string_view text) {
    const std::optional<double> v = StrictNumber(text);
    return v ? Fit<int16_t>(*v) : std::nullopt;
}

// A colour is read as a signed 32-bit number, so a value written as a decimal above 2147483647
// fails Fit and the colour is not set.
std::optional<int32_t> Colour(std::string_view text) { return Number(text); }

// "True" and "False" match in any case once blanks are trimmed. Any other text must be a number
// CDbl accepts, and any nonzero number means true: "-1" gives true and "0" gives false.
std::optional<bool> Flag(std::string_view text) {
    if (text::EqualsNoCase(text::Trim(text), "True")) return true;
    if (text::EqualsNoCase(text::Trim(text), "False")) return false;
    const std::optional<double> v = StrictNumber(text);
    if (!v) return std::nullopt;
    return *v != 0;
}

}  // namespace layout

// ---- creators -----------------------------------------------------------------------------------

namespace {

// Record fetches the window record by its table index. Every creator below reads the window
// through it when the creator is called, so controls are placed by the window's current position.
FormInfo& Record(int16_t form) { return At(FormTable, form); }

// The window's position plus an offset, as a 32-bit value.
int32_t PlaceX(int16_t form, int32_t X) { return num::CLng(static_cast<double>(Record(form).Form->Left()) + X); }
// PlaceX and PlaceY add the offset to the window's Left or Top as a double before num::CLng, so
// the sum cannot overflow an int on the way. For example, a window at Left 100 with X 20 gives
// 120.
int32_t PlaceY(int16_t form, int32_t Y) { return num::CLng(static_cast<double>(Record(form).Form->Top()) + Y); }

// Append pushes a fresh default control and returns it. Because the array holds shared pointers,
// the returned reference stays valid even when a later push_back regrows the vector.
template <typename T>
T& Append(ControlArray<T>& array) {
    array.push_back(std::make_shared<T>());
    return *array.back();
}

}  // namespace

// The label is appended before any setter runs, so a setter that throws leaves a half-set label in
// Labels. Its Left and Top are screen positions, the window's position plus X and Y.
void CreateLabel(int16_t form, const std::string& caption, int32_t X, int32_t Y, int32_t color,
                 const std::string& fontName, int16_t fontSize, int32_t W, int32_t H, bool visible, int32_t style,
                 bool rim, bool pointFont) {
    UI_clsLabel& label = Append(Record(form).Labels);
    label.Create();
    label.IsRimFont = rim;
    label.IsPointFont = pointFont;
    label.Left(static_cast<float>(PlaceX(form, X)));
    label.Top(static_cast<float>(PlaceY(form, Y)));
    label.color(color);
    label.FontName(fontName);
    label.fontSize(fontSize);
    label.Width(static_cast<float>(W));
    label.Height(static_cast<float>(H));
    label.Visible = visible;
    label.Style(style);
    label.caption(caption);
}

namespace {

// What both picture creators do after loading: place, size, flags and the
// layout's own offsets and size.
void SetUpPicture(UI_clsPicture& pic, int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, bool visible,
                  bool movable, const std::string& tooltip, const std::string& text, int32_t goodsId) {
    // Left and Top get the screen position, while OriginalLeft and OriginalTop keep the bare
    // offsets X and Y. The dispatch's ReturnPicture adds those offsets to the window's current
    // Left and Top to put a dragged picture back.
    pic.Left(static_cast<float>(PlaceX(form, X)));
    pic.Top(static_cast<float>(PlaceY(form, Y)));
    pic.Width(static_cast<float>(W));
    pic.Height(static_cast<float>(H));
    pic.Visible = visible;
    pic.canmove = movable;
    pic.tooltiptext = tooltip;
    pic.OriginalLeft = static_cast<float>(X);
    pic.OriginalTop = static_cast<float>(Y);
    pic.OriginalWidth(W);
    pic.OriginalHeight(H);
    pic.Goods_ID = goodsId;
    pic.text(text);
}

}  // namespace

// CreatePicture loads the image from the path; SetUpPicture then sets the size to W×H, so the
// layout's size overrides the file's.
void CreatePicture(int16_t form, const std::string& path, int32_t X, int32_t Y, int32_t W, int32_t H, bool visible,
                   bool movable, const std::string& tooltip, const std::string& text, int32_t goodsId) {
    UI_clsPicture& pic = Append(Record(form).Pictures);
    pic.LoadPicture(path, 0, 0, static_cast<int32_t>(0xFFFFFFFFu));
    SetUpPicture(pic, form, X, Y, W, H, visible, movable, tooltip, text, goodsId);
}

// The texture is moved into the picture. Original width and height become W and H, which the
// layout builder passes as the engine frame's size.
void CreatePictureFromTexture(int16_t form, TexturePtr texture, int32_t X, int32_t Y, int32_t W, int32_t H,
                              bool visible, bool movable, const std::string& tooltip, const std::string& text,
                              int32_t goodsId) {
    UI_clsPicture& pic = Append(Record(form).Pictures);
    pic.LoadFromTexture(std::move(texture), W, H, 0, 0);
    SetUpPicture(pic, form, X, Y, W, H, visible, movable, tooltip, text, goodsId);
}

// The defaults set after creation (text type 0, no border, a text colour) come before
// BuildProgressBar's TT and FC steps, which may replace them.
void CreateProgressBar(int16_t form, int32_t X, int32_t Y, const std::string& skin, const std::string& style) {
    UI_clsProgressBar& bar = Append(Record(form).ProgressBars);
    bar.CreateFromSkin(skin, style);
    bar.Left(static_cast<float>(PlaceX(form, X)));
    bar.Top(static_cast<float>(PlaceY(form, Y)));
    bar.TextType(0);
    bar.Border = 0;
    bar.TextColor(static_cast<int32_t>(0xFFFFFFFFu));
}

// The plain text box is created first and sized afterwards by Height and Width. Its text always
// starts empty.
void CreateTextBox(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& up,
                   const std::string& down, const std::string& thumb, const std::string& track, int16_t scrPos,
                   int32_t textColor, int16_t style, bool password) {
    UI_clsTextBox& box = Append(Record(form).TextBoxs);
    box.Create(up, down, thumb, track, scrPos, 10, style, 40, 24, password, "", "宋体");
    box.Left(static_cast<float>(PlaceX(form, X)));
    box.Top(static_cast<float>(PlaceY(form, Y)));
    box.Height(static_cast<float>(H));
    box.Width(static_cast<float>(W));
    box.TextColor = textColor;
    box.text("");
}

// The skinned box gets its size inside CreateFromSkin through num::CInt, not by later setters as
// in CreateTextBox. Its text likewise starts empty.
void CreateTextBoxFromSkin(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                           const std::string& up, const std::string& down, const std::string& thumb,
                           const std::string& track, int16_t scrPos, int32_t textColor, int16_t style,
                           bool password) {
    UI_clsTextBox& box = Append(Record(form).TextBoxs);
    box.CreateFromSkin(skin, up, down, thumb, track, scrPos, 10, style, num::CInt(W), num::CInt(H), password, "宋体");
    box.Left(static_cast<float>(PlaceX(form, X)));
    box.Top(static_cast<float>(PlaceY(form, Y)));
    box.TextColor = textColor;
    box.text("");
}

void CreateListBox(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                   const std::string& up, const std::string& down, const std::string& thumb, const std::string& track,
                   const std::string& background, const std::string& checkBox, const std::string& checkedBox,
                   int16_t checkBoxType) {
    UI_clsListBox& list = Append(Record(form).ListBoxs);
    list.CreateFromSkin(skin, up, down, thumb, track, W, H, background, checkBox, checkedBox, checkBoxType);
    list.Left(PlaceX(form, X));
    list.Top(PlaceY(form, Y));
}

// An empty tooltip or font name, and a zero font size or colour, leave what the skin gave. A font
// colour of 0 therefore cannot be set through this creator.
void CreateButton(int16_t form, const std::string& skin, const std::string& style, const std::string& caption,
                  int32_t X, int32_t Y, bool visible, const std::string& fontName, int16_t fontSize,
                  int32_t fontColor, const std::string& tooltip, bool rim) {
    UI_clsButton& button = Append(Record(form).Buttons);
    button.CreateFromSkin(skin, style);
    button.IsRimFont(rim);
    button.Left(static_cast<float>(PlaceX(form, X)));
    button.Top(static_cast<float>(PlaceY(form, Y)));
    button.Visible = visible;
    if (!tooltip.empty()) button.tooltiptext = tooltip;
    if (!fontName.empty()) button.FontName(fontName);
    if (fontSize != 0) button.fontSize(fontSize);
    if (fontColor != 0) button.fontcolor(fontColor);
    button.caption(caption);
}

void CreateCmdFormat(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                     const std::string& up, const std::string& down, const std::string& thumb,
                     const std::string& track) {
    UI_clsCmdFormat& view = Append(Record(form).CmdFormats);
    view.CreateFromSkin(skin, up, down, thumb, track);
    view.Left(num::CInt(PlaceX(form, X)));
    view.Top(num::CInt(PlaceY(form, Y)));
    view.Height(num::CInt(H));
    view.Width(num::CInt(W));
}

namespace {

// The tree view reports a failure as a status; a creator ends at it.
void Check(int32_t status) {
    if (status != 0) throw RuntimeError(status);
}

}  // namespace

void CreateTreeView(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                    const std::string& up, const std::string& down, const std::string& thumb,
                    const std::string& track) {
    // The tree is appended before any status is checked. A failed step therefore leaves a
    // half-built tree in TreeViews, and the builder's later property steps land on it.
    UI_clsTreeView& tree = Append(Record(form).TreeViews);
    Check(tree.CreateFromSkin(skin, up, down, thumb, track));
    Check(tree.Left(num::CInt(PlaceX(form, X))));
    Check(tree.Top(num::CInt(PlaceY(form, Y))));
    Check(tree.Height(num::CInt(H)));
    Check(tree.Width(num::CInt(W)));
    // Every tree gets a row height of 20 and a shrink distance of 10 before the layout's own
    // properties are applied.
    Check(tree.iRow_Height(20));
    Check(tree.iDistance_Shrink(10));
}

// The sheet height and frame count come in as doubles and are narrowed to float for CreateSprite.
// The animation ends up shown.
void CreateAnimation(int16_t form, const std::string& path, int32_t X, int32_t Y, int32_t W, int32_t H,
                     int32_t sheetWidth, double sheetHeight, double frames, int16_t speed, int32_t colorKey) {
    UI_clsAnimation& ani = Append(Record(form).Animations);
    ani.CreateSprite(path, static_cast<float>(PlaceX(form, X)), static_cast<float>(PlaceY(form, Y)), W, H,
                     sheetWidth, static_cast<float>(sheetHeight), static_cast<float>(frames), speed, colorKey, 0, 0);
    ani.Visible(true);
}

void CreateAnimationEx(int16_t form, TexturePtr texture, int32_t X, int32_t Y, int32_t W, int32_t H,
                       int32_t sheetWidth, int32_t sheetHeight, int16_t frames, int16_t speed) {
    UI_clsAnimation& ani = Append(Record(form).Animations);
    ani.CreateSpriteEx(std::move(texture), W, H, sheetWidth, sheetHeight, frames, speed, 0, 0);
    ani.Left(static_cast<float>(PlaceX(form, X)));
    ani.Top(static_cast<float>(PlaceY(form, Y)));
    ani.Visible(true);
}

// Unlike the other two animation creators, this one leaves the animation hidden. BuildAnimation's
// Vi step may show it again.
void CreateAnimationJE(int16_t form, const std::vector<TexturePtr>& textures, int32_t X, int32_t Y,
                       const std::vector<float>& widths, const std::vector<float>& heights, int16_t frames,
                       int16_t speed, const std::vector<float>& tranX, const std::vector<float>& tranY) {
    // The sizes are cast to int so that an empty vector gives -1 instead of wrapping. With 3
    // textures and 4 frames, 2 < 3, so the creator returns without appending anything, and the
    // builder's later steps then work on the previous animation or on element 0.
    if (static_cast<int>(textures.size()) - 1 < frames - 1) return;
    UI_clsAnimation& ani = Append(Record(form).Animations);
    ani.CreateSpriteJE(frames, speed, textures, tranX, tranY, widths, heights);
    ani.Left(static_cast<float>(PlaceX(form, X)));
    ani.Top(static_cast<float>(PlaceY(form, Y)));
    ani.Visible(false);
}

void CreateComboBox(int16_t form, int32_t X, int32_t Y, int32_t W, const std::string& skin, const std::string& box,
                    const std::string& button, const std::string& up, const std::string& down,
                    const std::string& thumb, const std::string& track, const std::string& listBackground,
                    bool visible) {
    // Only a width is given; a combo box's height comes from its skin.
    UI_clsComboBox& combo = Append(Record(form).ComboBoxs);
    combo.CreateFromSkin(skin, box, button, up, down, thumb, track, listBackground, W);
    combo.Left(static_cast<float>(PlaceX(form, X)));
    combo.Top(static_cast<float>(PlaceY(form, Y)));
    combo.Visible = visible;
}

// Every extended list starts with font size 9 and AlwaysSelect on. BuildListBoxEx's FS step can
// change the font size afterwards.
void CreateListBoxEx(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, const std::string& skin,
                     const std::string& up, const std::string& down, const std::string& thumb,
                     const std::string& track) {
    UI_clsListBoxEx& list = Append(Record(form).ListBoxExs);
    list.CreateFromSkin(skin, up, down, thumb, track);
    list.Left(PlaceX(form, X));
    list.Top(PlaceY(form, Y));
    list.Width(W);
    list.Height(H);
    list.fontSize(9);
    list.AlwaysSelect = true;
}

// Sliders are scroll bars kept in their own Sliders array, apart from ScrollBars. The final
// argument to CreateFromSkin is always 1.
void CreateSlider(int16_t form, int32_t X, int32_t Y, int32_t W, const std::string& skin, const std::string& up,
                  const std::string& down, const std::string& thumb, const std::string& track) {
    UI_clsScrollBar& slider = Append(Record(form).Sliders);
    slider.CreateFromSkin(skin, up, down, thumb, track, 1);
    slider.Left(PlaceX(form, X));
    slider.Top(PlaceY(form, Y));
    slider.Width(W);
}

// Create receives the raw X and Y, and Left and Top are then replaced by the window-relative
// screen position. Width and Height are set again after creation.
void CreateLouver(int16_t form, int32_t X, int32_t Y, int32_t W, int32_t H, bool framed, int32_t fontColor,
                  const std::string& fontName, int16_t fontSize, bool visible, bool rim, int32_t rimColor) {
    UI_clsLouver& banner = Append(Record(form).Louvers);
    banner.Create(X, Y, W, H, framed);
    banner.Left(PlaceX(form, X));
    banner.Top(PlaceY(form, Y));
    banner.fontcolor = fontColor;
    banner.FontName = fontName;
    banner.fontSize = fontSize;
    banner.Width = W;
    banner.Height = H;
    banner.Visible = visible;
    banner.IsRimFont = rim;
    banner.RimColor = rimColor;
}

// ---- banners ------------------------------------------------------------------------------------

void layout::CreateBanner(Banner which, int16_t form) {
    // Shop, Reclaim and Warehouse use this colour with font size 20 and differ only in place.
    const int32_t orange = static_cast<int32_t>(D3DColorARGB(255, 255, 112, 0));
    switch (which) {
        case Banner::Shop:
        case Banner::Reclaim:
            // Each case works on element 1, the window's first banner. That element is the one
            // just created only while the window had no banner before.
            CreateLouver(form, 219, 200, 280, 20, false, orange, "黑体", 20, false, false, 0);
            At(Record(form).Louvers, 1)->Fade(200, 1000, 1500);
            break;
        case Banner::Warehouse:
            CreateLouver(form, 50, 111, 280, 20, false, orange, "黑体", 20, false, false, 0);
            At(Record(form).Louvers, 1)->Fade(200, 1000, 1500);
            break;
        case Banner::Hall:
            // Hall returns when the window already has a banner: size above 1 means element 0 plus
            // at least one banner. Repeated calls therefore leave a single scrolling banner.
            if (Record(form).Louvers.size() > 1) return;
            CreateLouver(form, 330, 170, 350, 30, false, static_cast<int32_t>(D3DColorARGB(255, 238, 122, 8)), "宋体",
                         18, false, true, static_cast<int32_t>(D3DColorARGB(255, 61, 56, 123)));
            At(Record(form).Louvers, 1)->Srcoll(2);
            break;
    }
}

// ---- build state and steps ----------------------------------------------------------------------

namespace {

// One call's working values and the element whose attributes are in use.
struct Build {
    // form is the window index being built. X, Y, W, H, text and picture are working values that
    // carry from one element to the next, across kinds. They start at 0 or empty for each call.
    int16_t form = 0;
    pugi::xml_node element;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    std::string text, picture;

    FormInfo& Info() const { return Record(form); }
    UI_clsForm& Window() const { return *Record(form).Form; }

    // A missing attribute gives no value, while one present but empty gives "". The creation steps
    // treat "" as present.
    std::optional<std::string> Text(const char* name) const {
        const pugi::xml_attribute a = element.attribute(name);
        if (!a) return std::nullopt;
        return std::string(a.value());
    }
    bool Has(const char* name) const { return static_cast<bool>(element.attribute(name)); }
    // When the attribute is missing, convert is never called. When convert itself gives no value,
    // that passes through unchanged.
    template <typename T, typename Convert>
    std::optional<T> Read(const char* name, Convert convert) const {
        const std::optional<std::string> t = Text(name);
        if (!t) return std::nullopt;
        return convert(*t);
    }
    std::optional<int32_t> Num(const char* name) const { return Read<int32_t>(name, layout::Number); }
    std::optional<int16_t> Num16(const char* name) const { return Read<int16_t>(name, layout::Number16); }
    std::optional<int32_t> Colour(const char* name) const { return Read<int32_t>(name, layout::Colour); }
    std::optional<bool> Flag(const char* name) const { return Read<bool>(name, layout::Flag); }
};

// Runs one step; a failed read or a failing call only ends that step.
bool Step(const std::function<bool()>& step) {
    try {
        return step();
    } catch (const std::exception&) {
        return false;
    }
}

// A working number: a missing or unfitting attribute leaves it as it was.
void Working(const Build& b, const char* name, int32_t& value) {
    if (const auto v = b.Num(name)) value = *v;
}

// X, Y, W and H, one working step each.
void WorkingBox(Build& b) {
    Working(b, "X", b.X);
    Working(b, "Y", b.Y);
    Working(b, "W", b.W);
    Working(b, "H", b.H);
}

// A skin and its four scroll-bar part styles (up, down, thumb, track), as a
// creation step reads them; no value when one is missing.
struct BarNames {
    std::string skin, up, down, thumb, track;
};
// All five names are required, and an empty one counts as present. SB_Roll becomes the thumb and
// SB_Slot the track.
std::optional<BarNames> ReadBar(const Build& b) {
    const auto sn = b.Text("SN"), up = b.Text("SB_Up"), down = b.Text("SB_Down"), roll = b.Text("SB_Roll"),
               slot = b.Text("SB_Slot");
    if (!sn || !up || !down || !roll || !slot) return std::nullopt;
    return BarNames{*sn, *up, *down, *roll, *slot};
}

// The last control of a class, or the bare object of element 0.
template <typename T>
T& Last(ControlArray<T>& array) {
    // ListViews starts with a null element 0, and Last fills it. When the element's own creation
    // failed, Last is the previous control of the kind, so its property steps change that control
    // instead.
    if (!array.back()) array.back() = std::make_shared<T>();
    return *array.back();
}

// Sets one property from one attribute.
template <typename T, typename Apply>
void Property(const std::optional<T>& value, Apply apply) {
    // Nothing runs when the attribute was absent or did not convert. A throw from apply is
    // swallowed by Step.
    if (value) Step([&] {
        apply(*value);
        return true;
    });
}

// A file named by the layout ("\pic\a.png"): the program's folder followed by it.
std::optional<std::string> ProgramFile(std::string_view text) {
    // A single leading slash or backslash is dropped: "\pic\a.png" becomes "pic\a.png" before
    // platform::DataFilePath. When DataFilePath gives no path, the caller's step fails.
    std::string_view rel = text;
    if (!rel.empty() && (rel.front() == '\\' || rel.front() == '/')) rel.remove_prefix(1);
    const std::optional<std::string> path = platform::DataFilePath(rel);
    if (!path) return std::nullopt;
    return strAppPath + "/" + *path;
}

// The engine picture a "UseRes:kind:id" text names. A text without both a
// kind and an id, or with a kind the engine refuses, gives the stand-by frame.
EnginePicture FetchPicture(const std::string& text, bool raw) {
    // For "UseRes:3:17", parts[1] is "3" and parts[2] is "17". parts[0] is not checked, and any
    // parts after the third are ignored.
    const std::vector<std::string> parts = text::Split(text, ":");
    if (parts.size() >= 3) {
        const std::optional<int32_t> kind = layout::Number(parts[1]), id = layout::Number(parts[2]);
        if (kind && id) {
            try {
                return raw ? GetPictureRaw(*kind, *id) : GetPicture(*kind, *id);
            } catch (const RuntimeError&) {
            }
        }
    }
    // The stand-by picture has exactly one element in each vector a caller reads at index 0: one
    // empty bitmap for raw, or objDefaultTexture at 1×1 with offset 0. Callers' At(…, 0) calls
    // therefore find an element.
    EnginePicture none;
    none.FrameCount = 1;
    if (raw) {
        none.Bitmaps.emplace_back();
        return none;
    }
    none.Textures.push_back(objDefaultTexture);
    none.TranX = none.TranY = {0};
    none.Width = none.Height = {1};
    return none;
}

// "UseRes" is looked for anywhere in the text, not only at its start, so a file path containing it
// is treated as an engine picture.
bool NamesEngine(const std::string& text) { return text.find("UseRes") != std::string::npos; }

// ---- window element -----------------------------------------------------------------------------

void BuildWindow(Build& b) {
    // Only W and H are read into the working values here. They carry over to the first controls
    // that lack them, while X and Y start at 0 for the controls.
    UI_clsForm& w = b.Window();
    Working(b, "W", b.W);
    Working(b, "H", b.H);
    // With a non-empty SN, the window comes from the skin named by SN and FSN. With an empty SN,
    // it comes from Pic. With no SN at all, the window gets no background here.
    if (const auto sn = b.Text("SN")) {
        if (!sn->empty()) {
            Step([&] {
                const auto fsn = b.Text("FSN");
                if (!fsn) return false;
                w.CreateFromSkin(*sn, *fsn, b.W, b.H);
                return true;
            });
        } else if (const auto pic = b.Text("Pic")) {
            b.picture = *pic;
            if (NamesEngine(b.picture)) {
                const EnginePicture p = FetchPicture(b.picture, false);
                Step([&] {
                    // An engine background loads the frame's texture at the frame's size. The
                    // window's Picture is then set to the UseRes text itself, not to a file path.
                    w.LoadPicFormTexture(At(p.Textures, 0), num::CLng(At(p.Width, 0)), num::CLng(At(p.Height, 0)), 0,
                                         0);
                    return true;
                });
                Step([&] {
                    w.Picture(b.picture);
                    return true;
                });
            } else {
                Step([&] {
                    const auto file = ProgramFile(b.picture);
                    if (!file) return false;
                    w.Picture(*file);
                    return true;
                });
            }
        }
    }
    // This step always runs. If the element has no W, b.W is still 0 from the fresh Build, and the
    // window gets width 0. The original sizes record what the window reports after the setters.
    Step([&] {
        w.Width(b.W);
        w.Height(b.H);
        w.OriginalWidth = w.Width();
        w.OriginalHeight = w.Height();
        return true;
    });
    Property(b.Num("Al"), [&](int32_t v) { w.Alignment(v); });
    Property(b.Num("X"), [&](int32_t v) { w.Left(v); });
    Property(b.Num("Y"), [&](int32_t v) { w.Top(v); });
    // The layout position is recorded after the Al, X and Y steps. A missing X keeps whatever Left
    // the window already had.
    b.Info().LayoutLeft = w.Left();
    b.Info().LayoutTop = w.Top();
    Property(b.Flag("Vi"), [&](bool v) { w.Visible(v); });
    Property(b.Flag("CM"), [&](bool v) { w.canmove = v; });
    Property(b.Text("Ca"), [&](const std::string& v) { w.caption = v; });
}

// ---- kinds --------------------------------------------------------------------------------------

void BuildButton(Build& b, int16_t) {
    // Ti goes into the working text, so a button without Ti reuses the previous element's text as
    // its tooltip.
    Working(b, "X", b.X);
    Working(b, "Y", b.Y);
    if (const auto ti = b.Text("Ti")) b.text = *ti;
    Step([&] {
        const auto sn = b.Text("SN"), bsn = b.Text("BSN"), ca = b.Text("Ca");
        const auto vi = b.Flag("Vi");
        const auto fn = b.Text("FN");
        const auto fs = b.Num16("FS");
        const auto fc = b.Colour("FC");
        const auto rf = b.Flag("RF");
        // All eight attributes are required. With any one missing, no button is made, and the En
        // step below enables or disables the previous button or element 0.
        if (!sn || !bsn || !ca || !vi || !fn || !fs || !fc || !rf) return false;
        CreateButton(b.form, *sn, *bsn, *ca, b.X, b.Y, *vi, *fn, *fs, *fc, b.text, *rf);
        return true;
    });
    Property(b.Flag("En"), [&](bool v) { Last(b.Info().Buttons).Enabled(v); });
}

// Ca replaces the working text; a label without Ca takes the text the element before it left, even
// when that came from another kind.
void BuildLabel(Build& b, int16_t) {
    WorkingBox(b);
    if (const auto ca = b.Text("Ca")) b.text = *ca;
    Step([&] {
        const auto fc = b.Colour("FC");
        const auto fn = b.Text("FN");
        const auto fs = b.Num16("FS");
        const auto vi = b.Flag("Vi");
        const auto st = b.Num("St");
        const auto rf = b.Flag("RF");
        if (!fc || !fn || !fs || !vi || !st || !rf) return false;
        // The label's pointFont flag is always false here.
        CreateLabel(b.form, b.text, b.X, b.Y, *fc, *fn, *fs, b.W, b.H, *vi, *st, *rf, false);
        return true;
    });
}

// b.picture carries over too, so a picture element without Pic shows the previous picture or
// window background again.
void BuildPicture(Build& b, int16_t) {
    WorkingBox(b);
    if (const auto pic = b.Text("Pic")) b.picture = *pic;
    auto& pictures = b.Info().Pictures;
    if (NamesEngine(b.picture)) {
        const EnginePicture p = FetchPicture(b.picture, false);
        Step([&] {
            const auto vi = b.Flag("Vi"), cm = b.Flag("CM");
            const auto ti = b.Text("Ti");
            if (!vi || !cm || !ti) return false;
            CreatePictureFromTexture(b.form, At(p.Textures, 0), b.X, b.Y, num::CLng(At(p.Width, 0)),
                                     num::CLng(At(p.Height, 0)), *vi, *cm, *ti, "", 0);
            return true;
        });
        Step([&] {
            const std::vector<std::string> parts = text::Split(b.picture, ":");
            if (parts.size() < 3) return false;
            // Only the kind and id are kept: "UseRes:3:17:x" is stored as "UseRes:3:17".
            Last(pictures).PicturePath = "UseRes:" + parts[1] + ":" + parts[2];
            return true;
        });
    } else {
        Step([&] {
            const auto vi = b.Flag("Vi"), cm = b.Flag("CM");
            const auto ti = b.Text("Ti");
            const auto file = ProgramFile(b.picture);
            if (!vi || !cm || !ti || !file) return false;
            CreatePicture(b.form, *file, b.X, b.Y, b.W, b.H, *vi, *cm, *ti, "", 0);
            return true;
        });
    }
    // An engine picture ends at the element's size; its original size stays the frame's.
    Step([&] {
        // The size steps run even when creation failed, and then resize the previous picture or
        // element 0.
        Last(pictures).Width(static_cast<float>(b.W));
        return true;
    });
    Step([&] {
        Last(pictures).Height(static_cast<float>(b.H));
        return true;
    });
}

void BuildProgressBar(Build& b, int16_t) {
    Working(b, "X", b.X);
    Working(b, "Y", b.Y);
    // St is stored in the working text, and the Style step below reads it from there through
    // Number16. A bar without St reuses the previous element's text.
    if (const auto st = b.Text("St")) b.text = *st;
    Step([&] {
        const auto sn = b.Text("SN"), pbn = b.Text("PBN");
        if (!sn || !pbn) return false;
        CreateProgressBar(b.form, b.X, b.Y, *sn, *pbn);
        return true;
    });
    auto& bars = b.Info().ProgressBars;
    Property(b.Flag("Vi"), [&](bool v) { Last(bars).Visible = v; });
    Property(b.Text("FN"), [&](const std::string& v) { Last(bars).FontName(v); });
    Property(b.Num16("FS"), [&](int16_t v) { Last(bars).TextSize(v); });
    Property(b.Colour("FC"), [&](int32_t v) { Last(bars).TextColor(v); });
    Property(layout::Number16(b.text), [&](int16_t v) { Last(bars).Style(v); });
    Property(b.Num16("TT"), [&](int16_t v) { Last(bars).TextType(v); });
    Property(b.Text("Te"), [&](const std::string& v) { Last(bars).text(v); });
    // Va is passed to Value unrounded, so "37.5" stays 37.5.
    Property(b.Read<double>("Va", layout::Unrounded), [&](double v) { Last(bars).Value(v); });
}

void BuildTextBox(Build& b, int16_t) {
    WorkingBox(b);
    if (const auto st = b.Text("St")) b.text = *st;
    // St selects the kind of text box: "1" makes a plain box with Pwd; "2" or "3" makes a skinned
    // box with scroll-bar parts. Any other value, "1.5" for instance, makes no box.
    const double style = layout::Unrounded(b.text);
    Step([&] {
        if (style == 1) {
            const auto fc = b.Colour("FC");
            const auto pwd = b.Flag("Pwd");
            if (!fc || !pwd) return false;
            CreateTextBox(b.form, b.X, b.Y, b.W, b.H, "", "", "", "", 0, *fc, 1, *pwd);
            return true;
        }
        if (style != 2 && style != 3) return false;
        const auto bar = ReadBar(b);
        const auto sbs = b.Num16("SBS");
        const auto fc = b.Colour("FC");
        if (!bar || !sbs || !fc) return false;
        // A skinned box is never a password box, whatever Pwd says.
        CreateTextBoxFromSkin(b.form, b.X, b.Y, b.W, b.H, bar->skin, bar->up, bar->down, bar->thumb, bar->track,
                              *sbs, *fc, static_cast<int16_t>(style), false);
        return true;
    });
    auto& boxes = b.Info().TextBoxs;
    Property(b.Flag("Vi"), [&](bool v) { Last(boxes).Visible = v; });
    Property(b.Flag("En"), [&](bool v) { Last(boxes).Enabled(v); });
    Property(b.Num16("Tra"), [&](int16_t v) { Last(boxes).Zorder = v; });
    Step([&] {
        // Tra is stored in Zorder and read back here: Tra=1 gives transparency 0, and any other
        // value, or no Tra, gives 255.
        Last(boxes).SetTransparency(Last(boxes).Zorder == 1 ? 0 : 255);
        return true;
    });
    Property(b.Text("FN"), [&](const std::string& v) { Last(boxes).FontName(v); });
    Property(b.Num16("FS"), [&](int16_t v) { Last(boxes).fontSize(v); });
    Property(b.Colour("CC"), [&](int32_t v) { Last(boxes).CursorColor = v; });
    Step([&] {
        Last(boxes).PictureInfoCopy();
        return true;
    });
}

void BuildListBox(Build& b, int16_t n) {
    WorkingBox(b);
    Step([&] {
        const auto bar = ReadBar(b);
        const auto cbn = b.Text("CBN"), cbsn = b.Text("CBSN");
        const auto cbt = b.Num("CBT");
        if (!bar || !cbn || !cbsn || !cbt) return false;
        CreateListBox(b.form, b.X, b.Y, b.W, b.H, bar->skin, bar->up, bar->down, bar->thumb, bar->track, *cbn, *cbsn,
                      num::CStr(*cbt), 0);
        return true;
    });
    auto& lists = b.Info().ListBoxs;
    Property(b.Flag("Vi"), [&](bool v) { Last(lists).Visible = v; });
    Property(b.Flag("AS"), [&](bool v) { Last(lists).AlwaysSelect = v; });
    Property(b.Text("FN"), [&](const std::string& v) { Last(lists).FontName(v); });
    Property(b.Num16("FS"), [&](int16_t v) { Last(lists).fontSize(v); });
    Property(b.Colour("FC"), [&](int32_t v) { Last(lists).fontcolor = v; });
    Property(b.Num16("Tra"), [&](int16_t v) { Last(lists).Zorder = v; });
    Step([&] {
        Last(lists).SetTransparency(Last(lists).Zorder == 1 ? 0 : 255);
        return true;
    });
    Property(b.Text("Col"), [&](const std::string& v) { Last(lists).ColumnInfo = v; });
    Step([&] {
        // Without Col, the list keeps its default columns.
        if (Last(lists).ColumnInfo.empty()) return true;
        // The columns go to list box n, which is the new one while every earlier element built its list.
        UI_clsListBox& list = *At(lists, n);
        // Every piece except the last is a column width. "120|80|" sets column 1 to 120 and column
        // 2 to 80, while "120|80" sets only column 1. A piece outside the 16-bit range stops the
        // loop, keeping the columns already set.
        const std::vector<std::string> widths = text::Split(list.ColumnInfo, "|");
        for (size_t i = 0; i + 1 < widths.size(); ++i) {
            const auto w = layout::Number16(widths[i]);
            if (!w) return false;
            list.SetColumn(static_cast<int16_t>(i + 1), *w, 8);
        }
        return true;
    });
}

void BuildTreeView(Build& b, int16_t) {
    WorkingBox(b);
    // CreateTreeView may stop at a failed status after appending, so the properties below can land
    // on a half-built tree.
    Step([&] {
        const auto bar = ReadBar(b);
        if (!bar) return false;
        CreateTreeView(b.form, b.X, b.Y, b.W, b.H, bar->skin, bar->up, bar->down, bar->thumb, bar->track);
        return true;
    });
    auto& trees = b.Info().TreeViews;
    Property(b.Flag("Vi"), [&](bool v) { Last(trees).Visible(v); });
    Property(b.Flag("RF"), [&](bool v) { Last(trees).IsRimFont(v); });
    Property(b.Text("FN"), [&](const std::string& v) { Last(trees).FontName(v); });
    Property(b.Num16("FS"), [&](int16_t v) { Last(trees).fontSize(v); });
    Property(b.Colour("FC"), [&](int32_t v) { Last(trees).TextColor(v); });
}

void BuildAnimation(Build& b, int16_t) {
    WorkingBox(b);
    if (const auto pic = b.Text("Pic")) b.picture = *pic;
    // SP and PicW must be numbers CDbl accepts. Unlike the lax readers, a text such as "abc"
    // leaves them absent and skips creation.
    const auto sp = b.Read<int16_t>("SP", layout::StrictNumber16);
    const auto picW = b.Read<double>("PicW", layout::StrictNumber);
    if (NamesEngine(b.picture)) {
        const EnginePicture p = FetchPicture(b.picture, false);
        Step([&] {
            const auto fc = b.Num16("FC");
            // A multi-frame engine picture passes each frame's texture, size and offset. FC is the
            // frame count rounded to 16 bits, and JE makes nothing when fewer textures than FC
            // exist, though the step still returns true.
            if (p.FrameCount > 1) {
                if (!fc || !sp) return false;
                CreateAnimationJE(b.form, p.Textures, b.X, b.Y, p.Width, p.Height, *fc, *sp, p.TranX, p.TranY);
                return true;
            }
            // A single-frame engine picture is a sheet of PicW×PicH cut into W×H frames.
            const auto picH = b.Read<double>("PicH", layout::StrictNumber);
            if (!picW || !picH || !fc || !sp) return false;
            CreateAnimationEx(b.form, At(p.Textures, 0), b.X, b.Y, b.W, b.H, num::CLng(*picW), num::CLng(*picH), *fc,
                              *sp);
            return true;
        });
    } else {
        Step([&] {
            const auto pic = b.Text("Pic");
            const auto picH = b.Read<double>("PicH", layout::StrictNumber);
            // In the file case, FC is read unrounded and reaches CreateSprite as a float. In the
            // engine cases it is rounded to 16 bits.
            const auto fc = b.Read<double>("FC", layout::Unrounded);
            if (!pic || !picW || !picH || !fc || !sp) return false;
            const auto file = ProgramFile(*pic);
            if (!file) return false;
            CreateAnimation(b.form, *file, b.X, b.Y, b.W, b.H, num::CLng(*picW), *picH, *fc, *sp, 0);
            return true;
        });
    }
    auto& animations = b.Info().Animations;
    Property(b.Flag("Vi"), [&](bool v) { Last(animations).Visible(v); });
    Property(b.Flag("IL"), [&](bool v) { Last(animations).IsLoop = v; });
    Property(b.Text("Ti"), [&](const std::string& v) { Last(animations).tooltiptext(v); });
    Step([&] {
        // The control's start also shows it; whether a built animation is shown is Vi's alone.
        UI_clsAnimation& a = Last(animations);
        const bool shown = a.Visible();
        // StartAnimation(1) may change visibility, so the visibility read just before it is put
        // back when it changed.
        a.StartAnimation(1);
        if (a.Visible() != shown) a.Visible(shown);
        return true;
    });
    Step([&] {
        // Picture keeps the element's picture text as written, the UseRes text or the path before
        // ProgramFile, not the resolved file.
        Last(animations).Picture = b.picture;
        return true;
    });
}

void BuildComboBox(Build& b, int16_t) {
    Working(b, "X", b.X);
    Working(b, "Y", b.Y);
    Working(b, "W", b.W);
    // A combo box reads only X, Y and W; H is left at the previous element's value. Vi is required
    // for creation, not applied afterwards.
    Step([&] {
        const auto bar = ReadBar(b);
        const auto cbn = b.Text("CBN"), dbn = b.Text("DBN"), lbn = b.Text("LBN");
        const auto vi = b.Flag("Vi");
        if (!bar || !cbn || !dbn || !lbn || !vi) return false;
        CreateComboBox(b.form, b.X, b.Y, b.W, bar->skin, *cbn, *dbn, bar->up, bar->down, bar->thumb, bar->track, *lbn,
                       *vi);
        return true;
    });
    auto& combos = b.Info().ComboBoxs;
    Property(b.Text("FN"), [&](const std::string& v) { Last(combos).FontName(v); });
    Property(b.Num16("FS"), [&](int16_t v) { Last(combos).fontSize(v); });
    Property(b.Colour("FC"), [&](int32_t v) { Last(combos).fontcolor(v); });
    Property(b.Text("Te"), [&](const std::string& v) { Last(combos).text(v); });
}

void BuildListBoxEx(Build& b, int16_t) {
    WorkingBox(b);
    Step([&] {
        const auto bar = ReadBar(b);
        if (!bar) return false;
        CreateListBoxEx(b.form, b.X, b.Y, b.W, b.H, bar->skin, bar->up, bar->down, bar->thumb, bar->track);
        return true;
    });
    auto& lists = b.Info().ListBoxExs;
    Property(b.Flag("Vi"), [&](bool v) { Last(lists).Visible = v; });
    Property(b.Text("FN"), [&](const std::string& v) { Last(lists).FontName(v); });
    Property(b.Num16("FS"), [&](int16_t v) { Last(lists).fontSize(v); });
    Property(b.Colour("FC"), [&](int32_t v) { Last(lists).fontcolor = v; });
    Property(b.Num16("St"), [&](int16_t v) { Last(lists).Style(v); });
    Property(b.Flag("RF"), [&](bool v) { Last(lists).IsRimFont = v; });
}

void BuildCmdFormat(Build& b, int16_t) {
    WorkingBox(b);
    Step([&] {
        const auto bar = ReadBar(b);
        if (!bar) return false;
        CreateCmdFormat(b.form, b.X, b.Y, b.W, b.H, bar->skin, bar->up, bar->down, bar->thumb, bar->track);
        return true;
    });
    auto& views = b.Info().CmdFormats;
    Property(b.Flag("Vi"), [&](bool v) { Last(views).Visible = v; });
    // The view's own coding: 0 shows the bar when the text is taller than the view, 2 never.
    Property(b.Flag("SS"), [&](bool v) { Last(views).ShowScroll = v ? 0 : 2; });
    Property(b.Text("CS"), [&](std::string v) { Last(views).CmdFormat(v); });
}

void BuildSub(Build& b, int16_t) {
    // Sub appends no control: it draws a part onto the window's own background at X, Y.
    WorkingBox(b);
    // The picture is cleared so that a Sub without RES never reuses the previous element's picture
    // and always takes the SN/SFN path.
    b.picture.clear();
    if (const auto res = b.Text("RES")) b.picture = *res;
    UI_clsForm& w = b.Window();
    if (NamesEngine(b.picture)) {
        EnginePicture p = FetchPicture(b.picture, true);
        // Engine parts need BLEND. A refused or malformed UseRes text draws the stand-by picture's
        // single empty bitmap.
        Property(b.Flag("BLEND"), [&](bool blend) { w.RenderToFormEx(At(p.Bitmaps, 0), b.X, b.Y, blend); });
    } else {
        Step([&] {
            const auto sn = b.Text("SN"), sfn = b.Text("SFN");
            const auto blend = b.Flag("BLEND");
            if (!sn || !sfn || !blend) return false;
            w.RenderToForm(*sn, *sfn, b.X, b.Y, b.W, b.H, *blend);
            return true;
        });
    }
}

void BuildSlider(Build& b, int16_t) {
    Working(b, "X", b.X);
    Working(b, "Y", b.Y);
    Working(b, "W", b.W);
    Step([&] {
        const auto bar = ReadBar(b);
        if (!bar) return false;
        CreateSlider(b.form, b.X, b.Y, b.W, bar->skin, bar->up, bar->down, bar->thumb, bar->track);
        return true;
    });
    auto& sliders = b.Info().Sliders;
    Property(b.Flag("Vi"), [&](bool v) { Last(sliders).Visible(v); });
    // Ma is a strict reading and Va a lax one, and Max is set before Value.
    Property(b.Read<int16_t>("Ma", layout::StrictNumber16), [&](int16_t v) { Last(sliders).Max(v); });
    Property(b.Num16("Va"), [&](int16_t v) { Last(sliders).Value(v); });
}

// The kinds in counts order.
struct Kind {
    const char* tag;
    void (*build)(Build&, int16_t);
};
// The order must match the comma-separated counts. Counts "2,1" with zeros after them build Btn1,
// Btn2 and then Lab1 from the elements named name/Btn1, name/Btn2 and name/Lab1.
constexpr Kind kKinds[13] = {
    {"Btn", BuildButton},   {"Lab", BuildLabel},     {"Pic", BuildPicture},   {"Pro", BuildProgressBar},
    {"Tex", BuildTextBox},  {"Lis", BuildListBox},   {"Tre", BuildTreeView},  {"Ani", BuildAnimation},
    {"Com", BuildComboBox}, {"For", BuildCmdFormat}, {"Lie", BuildListBoxEx}, {"Sub", BuildSub},
    {"Sli", BuildSlider},
};

}  // namespace

// ---- CreateFormFromXML --------------------------------------------------------------------------

int16_t CreateFormFromXML(const std::string& name, pugi::xml_node root, int16_t index) {
    Build b;
    b.element = XmlPathNode(root, name);
    // An absent element gives an empty text. Both that and a text with no comma, such as "3",
    // return 0 before anything changes.
    const std::string counts = b.element ? XmlNodeText(b.element) : std::string();
    if (counts.find(',') == std::string::npos) return 0;
    const std::vector<std::string> pieces = text::Split(counts, ",");

    // A full table, or an index beyond it, leaves the window absent.
    if (index <= 0 ? FormCount == INT16_MAX : index > FormCount) return 0;
    // A new window's index is predicted as FormCount + 1, the index CreateFormInfo gives an
    // appended window.
    b.form = index <= 0 ? static_cast<int16_t>(FormCount + 1) : index;
    // CreateFormInfo's raises are swallowed here. The check below finds out whether the window
    // exists.
    Step([&] {
        CreateFormInfo(FormPictures{}, index);
        return true;
    });
    // If CreateFormInfo failed before appending, FormCount is unchanged and b.form lies beyond it.
    // With FormCount 5 and index 0, b.form is 6, and 0 is returned.
    if (b.form > FormCount) return 0;

    // Counts past any real window's (a damaged file) are cut, with one log
    // line, so that the build stays within seconds and bounded memory.
    int kindCounts[13] = {};
    int announced = 0;
    // Only the first 13 pieces count, and any further ones are ignored. A missing, negative or
    // unfitting piece counts 0.
    for (size_t k = 0; k < pieces.size() && k < 13; ++k) {
        kindCounts[k] = std::max<int>(layout::Number16(pieces[k]).value_or(0), 0);
        announced += kindCounts[k];
    }
    // The counts are cut in kind order until the total reaches the limit. Counts 1000 and 50 give
    // 1000 buttons and 24 labels, and every later kind gets 0.
    if (announced > kMaxWindowControls) {
        LogError(RuntimeError(0, "layout window " + name + " announces " + std::to_string(announced) +
                                     " controls; only the first " + std::to_string(kMaxWindowControls) +
                                     " are built"),
                 "CreateFormFromXML", "Mod_Form");
        int left = kMaxWindowControls;
        for (int& count : kindCounts) left -= (count = std::min(count, left));
    }

    // The window is built from the window element itself, which b.element still holds at this
    // point.
    BuildWindow(b);
    for (size_t k = 0; k < 13; ++k) {
        const int count = kindCounts[k];
        for (int n = 1; n <= count; ++n) {
            // A missing element leaves the previous element's attributes in use.
            const std::string path = name + "/" + kKinds[k].tag + std::to_string(n);
            if (const pugi::xml_node e = XmlPathNode(root, path)) b.element = e;
            // n is passed so that BuildListBox can set columns on list box n.
            kKinds[k].build(b, static_cast<int16_t>(n));
        }
    }
    // The index is returned even when every step for the window or its controls failed.
    return b.form;
}
