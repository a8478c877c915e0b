// Sections: selection | tooltips and menus | leaving the hall |
//           picture resources | window icon
#include "hall/windows/Mod_Function.h"

#include <FreeImage.h>
#include <gio/gio.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/GameGlobals.h"
#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/ProgramState.h"
#include "base/RuntimeError.h"
#include "engine/FiBitmap.h"
#include "engine/ImageFile.h"
#include "hall/windows/HallHooks.h"
#include "hall/windows/Mod_Form.h"
#include "ui/controls/UI_clsPicture.h"
#include "ui/lists/UI_clsListView.h"
#include "ui/lists/UI_clsTreeView.h"

extern "C" {
void hall_pictures_register_resource(void);
}

namespace {

constexpr const char* kModule = "Mod_Function";
constexpr int32_t kErrResourceNotFound = 326;

// The bytes of a compiled-in resource; empty when there is none.
std::shared_ptr<GBytes> ResourceBytes(const std::string& path) {
    // The function-local static runs the registration once, on the first lookup from any thread
    // (including the prefetch worker), before any path is searched.
    static const bool registered = (hall_pictures_register_resource(), true);
    (void)registered;
    // A path with no resource gives null here. The shared_ptr still calls its deleter on a null
    // pointer, which is why the deleter tests b before releasing.
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    return std::shared_ptr<GBytes>(bytes, [](GBytes* b) {
        if (b) g_bytes_unref(b);
    });
}

// Decodes GIF, JPEG or any format FreeImage knows, by content.
platform::PicturePtr DecodePicture(const void* data, size_t size) {
    // FreeImage takes a non-const pointer, so the const is cast away; the stream is only read
    // from.
    FIMEMORY* mem = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size));
    if (!mem) return nullptr;
    // The format comes from the bytes themselves, not from the path, so a resource under "GIF"
    // that holds JPEG data still decodes.
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem, static_cast<int>(size));
    engine::FiBitmap loaded = engine::DecodeImageMemory(fif, mem, "resource picture");
    FreeImage_CloseMemory(mem);
    if (!loaded) return nullptr;
    // Converting to 32 bits gives every pixel four bytes at the FI_RGBA_* offsets used below,
    // whatever the source depth was.
    engine::FiBitmap argb(FreeImage_ConvertTo32Bits(loaded.Get()));
    if (!argb) return nullptr;
    auto pic = std::make_shared<platform::Picture>();
    pic->Width = argb.Width();
    pic->Height = argb.Height();
    // Multiplying in size_t keeps a large Width * Height from overflowing int32 arithmetic.
    pic->Argb.resize(static_cast<size_t>(pic->Width) * pic->Height);
    for (int32_t y = 0; y < pic->Height; ++y) {
        // FreeImage keeps rows bottom-up, so picture row y reads scanline Height-1-y. With Height
        // 10, row 0 reads scanline 9.
        const BYTE* row = FreeImage_GetScanLine(argb.Get(), pic->Height - 1 - y);
        for (int32_t x = 0; x < pic->Width; ++x) {
            const BYTE* p = row + x * 4;
            // Each pixel is packed as alpha, red, green, blue from high byte to low, whatever byte
            // order the FI_RGBA_ offsets describe.
            pic->Argb[static_cast<size_t>(y) * pic->Width + x] =
                (uint32_t(p[FI_RGBA_ALPHA]) << 24) | (uint32_t(p[FI_RGBA_RED]) << 16) |
                (uint32_t(p[FI_RGBA_GREEN]) << 8) | uint32_t(p[FI_RGBA_BLUE]);
        }
    }
    return pic;
}

std::shared_ptr<GBytes> ReadResource(int32_t id, std::string_view type) {
    // Id 288 of type "GIF" is looked up at "/hall/GIF/288", the same key ResourcePath and the
    // prefetch build.
    auto bytes = ResourceBytes("/hall/" + std::string(type) + "/" + std::to_string(id));
    if (!bytes.get())
        throw RuntimeError(kErrResourceNotFound, "Resource with identifier '" + std::to_string(id) + "' not found");
    return bytes;
}

platform::PicturePtr Decode(const std::shared_ptr<GBytes>& bytes) {
    gsize size = 0;
    // A null handle and a handle without data both reach the invalid-picture error below, as do
    // bytes that do not decode.
    const void* data = bytes.get() ? g_bytes_get_data(bytes.get(), &size) : nullptr;
    platform::PicturePtr pic = data ? DecodePicture(data, size) : nullptr;
    if (!pic) throw RuntimeError(kErrInvalidPicture);
    return pic;
}

// Decoded picture resources by path ("/hall/GIF/288"): ready, or being decoded
// by the prefetch worker. A failed prefetch leaves a null picture.
struct DecodedPictures {
    // Guards byPath and workers. The worker thread never takes it; it only fulfils promises.
    std::mutex lock;
    // Shared futures let any number of callers get() the same picture, pending or ready.
    std::map<std::string, std::shared_future<platform::PicturePtr>> byPath;
    std::vector<std::future<void>> workers;  // joined at exit
};

DecodedPictures& Decoded() {
    static DecodedPictures decoded;
    return decoded;
}

// The picture decoded before for path (waiting for the worker), or null.
platform::PicturePtr DecodedBefore(const std::string& path) {
    // The future is copied under the lock and waited on after releasing it. That way a pending
    // worker decode does not block other lookups or prefetch registration.
    std::shared_future<platform::PicturePtr> found;
    {
        std::lock_guard<std::mutex> hold(Decoded().lock);
        auto it = Decoded().byPath.find(path);
        if (it == Decoded().byPath.end()) return nullptr;
        found = it->second;
    }
    // A failed prefetch yields null here, exactly like an absent entry, so DecodeOnce decodes
    // again and raises where the picture is used.
    return found.get();
}

platform::PicturePtr Remember(const std::string& path, platform::PicturePtr pic) {
    // An already-fulfilled promise lets a synchronous decode be stored in the same future-based
    // map the worker fills.
    std::promise<platform::PicturePtr> ready;
    ready.set_value(pic);
    std::lock_guard<std::mutex> hold(Decoded().lock);
    // Assignment replaces any earlier entry for the path, such as the null picture a failed
    // prefetch left.
    Decoded().byPath[path] = ready.get_future().share();
    return pic;
}

std::string ResourcePath(std::string_view type, std::string_view name) {
    return "/hall/" + std::string(type) + "/" + std::string(name);
}

// The resource at path, decoded once: what was decoded before, else read and
// decoded now (raising as ReadResource and Decode do).
platform::PicturePtr DecodeOnce(const std::string& path, const std::function<std::shared_ptr<GBytes>()>& read) {
    if (platform::PicturePtr pic = DecodedBefore(path)) return pic;
    // read runs only on a miss. If it or Decode raises, nothing is stored and the error reaches
    // the caller.
    return Remember(path, Decode(read()));
}

}  // namespace

// ---- selection ----------------------------------------------------------------------------------

std::string SelectName;
int16_t SelectMsgBoxIndex = 0;
std::array<UI_clsToolTip, 3> ArmsCompareTips;

namespace {

// The bool exists only to register the reset during static initialisation. The reset empties the
// selection, zeroes SelectMsgBoxIndex and remakes all three tips, element 0 included.
const bool kStateReset = RegisterStateReset(StateLayer::HallWindows, [] {
    SelectName.clear();
    SelectMsgBoxIndex = 0;
    for (UI_clsToolTip& tip : ArmsCompareTips) RemakeInPlace(tip);
});

// Left <= x <= Left + Width and Top <= y <= Top + Height, edges included.
template <typename C>
bool InRect(C& c, float x, float y) {
    // With Left 10 and Width 20, any x from 10 to 30 inclusive counts horizontally.
    const double left = c.Left(), top = c.Top();
    return left <= x && x <= left + c.Width() && top <= y && y <= top + c.Height();
}

template <typename C>
bool ShownNow(const C& c) {
    // Some control classes expose Visible() as a method and others as a field; the requires test
    // picks the right form at compile time.
    if constexpr (requires { c.Visible(); })
        return c.Visible();
    else
        return c.Visible;
}

// The 1-based index of the first visible control of the array that `hit`
// accepts, 0 for none.
template <typename C, typename Hit>
int16_t FirstHit(const ControlArray<C>& controls, Hit hit) {
    // Control arrays are 1-based, so slot 0 is skipped. Null slots are skipped as well.
    for (size_t i = 1; i < controls.size(); ++i) {
        C* c = controls[i].get();
        if (c != nullptr && ShownNow(*c) && hit(*c, static_cast<int16_t>(i))) return static_cast<int16_t>(i);
    }
    return 0;
}

// The selection name of the first control of window w under the point, ""
// for none, in the order the kinds are tested.
std::string ControlUnder(int16_t w, FormInfo& f, float x, float y) {
    // Buttons and pictures test whole pixels through MouseIn, so the point is rounded for them;
    // the other kinds compare the float point with their rectangle.
    const int32_t px = num::CLng(x), py = num::CLng(y);
    const auto rect = [&](auto& c, int16_t) { return InRect(c, x, y); };
    const auto name = [&](const char* suffix, int16_t i) {
        return std::to_string(w) + suffix + std::to_string(i);
    };
    int16_t i = 0;
    // The order of these tests decides the name when controls of different kinds overlap: a combo
    // box wins over a button, a button over a picture, and so on down to animations.
    if ((i = FirstHit(f.ComboBoxs, rect))) return name("_ComboBox", i);
    const auto button = [&](UI_clsButton& b, int16_t) {
        // A pick button counts only when MouseIn reports a click at the point; other buttons use
        // their plain rectangle.
        if (!b.IsPick) return InRect(b, x, y);
        return b.MouseIn(static_cast<float>(px), static_cast<float>(py), true, true, false) == kButtonClick;
    };
    if ((i = FirstHit(f.Buttons, button))) return name("_Button", i);
    const auto picture = [&](UI_clsPicture& p, int16_t index) {
        // Without this skip, the hall's full-size background picture would catch every press and
        // hide the hall window's other kinds and its surface.
        if (w == FormIndexHall && index == 1) return false;  // the hall's background
        return p.MouseIn(px, py, true, true, false, 0) != 0;
    };
    if ((i = FirstHit(f.Pictures, picture))) return name("_Picture", i);
    if ((i = FirstHit(f.Labels, rect))) return name("_Label", i);
    if ((i = FirstHit(f.ListBoxs, rect))) return name("_ListBox", i);
    if ((i = FirstHit(f.ProgressBars, rect))) return name("_ProgressBar", i);
    if ((i = FirstHit(f.ScrollBars, rect))) return name("_ScrollBar", i);
    if ((i = FirstHit(f.TextBoxs, rect))) return name("_Text", i);
    if ((i = FirstHit(f.ListViews, rect))) return name("_ListView", i);
    if ((i = FirstHit(f.CmdFormats, rect))) return name("_Format", i);
    if ((i = FirstHit(f.TreeViews, rect))) return name("_TreeView", i);
    const auto animation = [&](UI_clsAnimation& a, int16_t) { return InRect(a, x, y); };
    if ((i = FirstHit(f.Animations, animation))) return name("_Animation", i);
    return "";
}

}  // namespace

std::string TheSelect(float x, float y) {
    std::string result;
    TrapStep("TheSelect", kModule, [&] {
        std::string formName;
        // FormZOrder is walked from its last entry to its first, and the first hit ends the
        // search.
        for (size_t k = FormZOrder.size(); k-- > 0;) {
            const int16_t w = FormZOrder[k];
            FormInfo& f = At(FormTable, w);
            if (!f.Form->Visible()) continue;
            std::string control = ControlUnder(w, f, x, y);
            if (!control.empty()) {
                formName = std::move(control);
                break;
            }
            // The mouse-down flag is cleared on each visible window whose controls missed, before
            // its surface is tested.
            f.Form->bMouseDownInForm(false);
            // Only a MouseIn result above 1 counts as a hit on the window. Otherwise the press
            // falls through to the next window, and SelectFormIndex changes only on such a hit.
            if (f.Form->MouseIn(num::CInt(x), num::CInt(y), false, true, false, 0) > 1 && f.Form->Visible()) {
                formName = "Form" + std::to_string(w);
                SelectFormIndex = w;
                break;
            }
        }
        // If a step inside raises, the trap swallows it and the result stays "".
        result = std::move(formName);
    });
    return result;
}

void GetFormIndex(const std::string& name, int16_t& FormIndex, int16_t& ControlIndex, std::string& ControlKind) {
    TrapStep("GetFormIndex", kModule, [&] {
        const std::string copy = name;
        // Val reads the leading number and CInt rounds it, so "Form7" gives 7.
        const auto number = [](std::string_view digits) { return num::CInt(num::Val(digits)); };
        if (copy.compare(0, 4, "Form") == 0) {
            FormIndex = number(std::string_view(copy).substr(4));
            return;
        }
        // A name shorter than two characters leaves every out-parameter unchanged.
        if (copy.size() < 2) return;
        size_t underscore = std::string::npos;
        // Tracing "12_ListBox10": the '_' at 2 sets FormIndex to 12. The first digit after it, at
        // 10, gives the kind from chars 3 to 9 ("ListBox") and ControlIndex 10. A later '_' before
        // any digit resets FormIndex.
        for (size_t i = 0; i < copy.size(); ++i) {
            const char c = copy[i];
            if (c == '_') {
                FormIndex = number(std::string_view(copy).substr(0, i));
                underscore = i;
            }
            if (c >= '0' && c <= '9' && underscore != std::string::npos) {
                ControlKind = copy.substr(underscore + 1, i - underscore - 1);
                ControlIndex = number(std::string_view(copy).substr(i));
                return;
            }
        }
    });
}

bool IsFormBottom(int16_t FormIndex) { return FormIndex == FormIndexHall; }

bool IsSelectMsgBox(int32_t& x, int32_t& y) {
    bool inside = false;
    TrapStep("IsSelectMsgBox", kModule, [&] {
        if (SelectMsgBoxIndex == 0) return;
        const UI_clsForm& f = *At(FormTable, SelectMsgBoxIndex).Form;
        // The right and bottom edges are summed in int64 so Left + Width cannot overflow int32;
        // both edges count as inside.
        inside = f.Left() <= x && x <= int64_t{f.Left()} + f.Width() && f.Top() <= y &&
                 y <= int64_t{f.Top()} + f.Height();
    });
    return inside;
}

// ---- tooltips and menus -------------------------------------------------------------------------

namespace {

// The plain box both kinds of tip share; each step on its own, so a failing
// one leaves its property at the default and the rest still run.
void SetUpTip(UI_clsToolTip& tip, const char* procedure, int32_t frameColor, const char* fontName) {
    // Each property is set under its own trap, so one failing call is logged under procedure and
    // the remaining steps still run.
    const auto step = [procedure](FunctionRef<void()> f) { TrapStep(procedure, kModule, f); };
    step([&] { tip.Create(nullptr, 0, 0, nullptr); });
    step([&] { tip.FillColor(D3DColorARGB(255, 0, 0, 0)); });
    step([&] { tip.SetTransparency(200); });
    step([&] { tip.FrameColor(frameColor); });
    if (fontName != nullptr) step([&] { tip.FontName(fontName); });
    step([&] { tip.fontSize(10); });
    step([&] { tip.Width(255); });
    // Left outside the traps, so the tip ends hidden even when every step failed.
    tip.Visible = false;
}

}  // namespace

void CreatelzTooltip() { SetUpTip(objToolTip, "CreatelzTooltip", D3DColorARGB(200, 229, 189, 38), "黑体"); }

void CreateArmsCompareTips() {
    // Starting at 1 leaves element 0 never set up.
    for (size_t i = 1; i < ArmsCompareTips.size(); ++i)
        SetUpTip(ArmsCompareTips[i], "CreateArmsCompareTips", D3DColorARGB(200, 153, 204, 255), nullptr);
}

std::string SelectMenu(float x, float y) {
    std::string result;
    TrapStep("SelectMenu", kModule, [&] {
        // MenuTable is 1-based; the first visible menu holding the point wins.
        for (size_t i = 1; i < MenuTable.size(); ++i) {
            UI_clsMenu& m = *MenuTable[i];
            if (m.Visible && InRect(m, x, y)) {
                result = "Menu" + std::to_string(i);
                return;
            }
        }
    });
    return result;
}

// ---- leaving the hall ---------------------------------------------------------------------------

void HideForm() {
    // Each action is trapped on its own, so one failure is logged and the later pop-ups are still
    // hidden.
    const auto step = [](FunctionRef<void()> f) { TrapStep("HideForm", kModule, f); };
    const auto form = [](int16_t index) -> UI_clsForm& { return *At(FormTable, index).Form; };
    step([] { At(At(FormTable, FormIndexHall).Buttons, 8)->Tag.clear(); });
    step([] { At(At(FormTable, FormIndexShop).Buttons, 2)->State(kButtonLatched); });
    step([&] { form(FormIndexExitQuery).Visible(false); });
    step([&] { form(FormIndexShop).Visible(false); });
    step([&] { form(FormIndexWarehouse).Visible(false); });
    // Goods_ID -1, an empty tooltip and hidden marks each of the warehouse's twelve goods slots as
    // empty.
    for (int16_t i = 1; i <= 12; ++i) {
        step([i] {
            UI_clsPicture& slot = *At(At(FormTable, FormIndexWarehouse).Pictures, i);
            slot.Goods_ID = -1;
            slot.tooltiptext.clear();
            slot.Visible = false;
        });
    }
    step([&] { form(FormIndexPrize).Visible(false); });
    step([&] { form(FormIndexMsg).Visible(false); });
    step([&] {
        // An index of 0 skips the step, so the reclaim, download and skin windows are touched only
        // when they have an index.
        if (FormIndexReclaim > 0 && form(FormIndexReclaim).Visible()) form(FormIndexReclaim).Visible(false);
    });
    step([&] {
        if (FormIndexLoadDownQuery > 0 && form(FormIndexLoadDownQuery).Visible()) HallHooks.loadDownQuery_ButtonClick(3);
    });
    step([&] {
        if (FormIndexLoadDownShow > 0 && form(FormIndexLoadDownShow).Visible()) HallHooks.LoadDownShow_ButtonClick(1);
    });
    step([] {
        if (FormIndexPiFu > 0) At(At(FormTable, FormIndexPiFu).ComboBoxs, 1)->text("");
    });
}

// ---- picture resources --------------------------------------------------------------------------

void PrefetchResPictures(std::vector<std::string> names) {
    // Every path not yet in the map gets a pending future at once, under the lock. A DecodeOnce
    // that runs meanwhile waits on it instead of decoding again, and paths already present, ready
    // or pending, are skipped.
    std::vector<std::pair<std::string, std::promise<platform::PicturePtr>>> work;
    {
        std::lock_guard<std::mutex> hold(Decoded().lock);
        for (const std::string& name : names) {
            // A name such as "GIF/288" becomes "/hall/GIF/288", the key LoadResPicture looks up.
            const std::string path = "/hall/" + name;
            if (Decoded().byPath.count(path)) continue;
            work.emplace_back(path, std::promise<platform::PicturePtr>());
            Decoded().byPath[path] = work.back().second.get_future().share();
        }
    }
    if (work.empty()) return;
    // The worker owns the moved promises and sets each exactly once, null after any failure, so no
    // waiter blocks forever.
    auto decode = [work = std::move(work)]() mutable {
        for (auto& [path, promise] : work) {
            platform::PicturePtr pic;
            try {
                pic = Decode(ResourceBytes(path));
            } catch (...) {
                // Read again where it is used, which reports the failure there.
            }
            promise.set_value(pic);
        }
    };
    // std::launch::async starts the decoding on another thread now. Its future is kept so the
    // decoding is waited for at exit.
    std::lock_guard<std::mutex> hold(Decoded().lock);
    Decoded().workers.push_back(std::async(std::launch::async, std::move(decode)));
}

platform::PicturePtr LoadFormPicture(std::string_view name) {
    // FORM resources raise their own not-found message naming the resource, rather than
    // ReadResource's id message.
    return DecodeOnce(ResourcePath("FORM", name), [name] {
        auto bytes = ResourceBytes(ResourcePath("FORM", name));
        if (!bytes.get()) throw RuntimeError(kErrResourceNotFound, "Resource '" + std::string(name) + "' not found");
        return bytes;
    });
}

platform::PicturePtr LoadResPicture(int32_t id, std::string_view type) {
    // Capturing by reference holds because the read runs inside DecodeOnce, while id and type are
    // still alive.
    return DecodeOnce(ResourcePath(type, std::to_string(id)), [&] { return ReadResource(id, type); });
}

void SaveFileFromRes(int32_t id, std::string_view type, platform::PictureHolder& target) {
    const std::string path = ResourcePath(type, std::to_string(id));
    platform::PicturePtr pic = DecodedBefore(path);
    if (!pic) {
        std::shared_ptr<GBytes> bytes;
        // A failed read is logged and leaves bytes null, so the decode step below raises too and
        // is logged; pic stays null and target keeps its picture.
        TrapStep("SaveFileFromRes", kModule, [&] { bytes = ReadResource(id, type); });
        TrapStep("SaveFileFromRes", kModule, [&] { pic = Remember(path, Decode(bytes)); });
    }
    if (pic) target.SetPicture(pic);
}

platform::PicturePtr LogoPicture(int32_t size) {
    // Any other size returns null without a lookup.
    if (size != 48 && size != 32 && size != 16) return nullptr;
    const std::string path = ResourcePath("ICON", "logo" + std::to_string(size));
    // No not-found check here: a missing logo gives null bytes, which Decode reports as an invalid
    // picture.
    return DecodeOnce(path, [&] { return ResourceBytes(path); });
}

// ---- window icon --------------------------------------------------------------------------------

std::function<platform::PicturePtr()> LoginFormIcon;

WinVersionInfo FormIconLoad() {
    WinVersionInfo info;
    info.dwOSVersionInfoSize = 148;
    // The query fails: every version field stays 0, which names "Failed" and
    // keeps the login window's own icon for the main window as well.
    info.VersionName = "Failed";
    // Without LoginFormIcon, kErrObjectNotSet is raised and logged inside the trap; the icon stays
    // unchanged and the record is still returned.
    TrapStep("FormIconLoad", kModule, [] {
        platform::Window& main = MainWindow();
        if (!LoginFormIcon) throw RuntimeError(kErrObjectNotSet);
        main.SetIcon(LoginFormIcon());
    });
    return info;
}
