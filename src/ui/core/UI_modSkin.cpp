/*
 * Parses skin descriptions into SkinInfo records appended to Skins, cutting each piece out of the
 * skin bitmap with FreeImage; button and progress-bar pieces become textures. The fixed kind table
 * drives the parse in order. WithTable maps a kind to its style array, so one generic lambda
 * serves all seven kinds. Counters and piece position live in one ParseVars for the whole parse,
 * so an unreadable number keeps the value read before it. Lookups search Skins by name from the
 * front, and UnLoadSkin releases textures and leaves only the empty element 0.
 */
#include "ui/core/UI_modSkin.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "base/Numbers.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modFuns.h"

// The empty element 0 has an empty name, and FindSkin rejects empty names, so it never matches a
// lookup.
std::deque<SkinInfo> Skins(1);

namespace {

// How one kind is described and stored.
struct KindDesc {
    SkinKind kind;
    const char* element;  // kind element, and style elements element & i
    const char* prefix;   // P of the piece attributes
    const char* slotAttr; // slot attribute, followed by j
    // With base 1, FormBaseSplit1="3" stores the piece in slot 2. Buttons and scroll bars use the
    // value as it stands.
    int slotBase;         // subtracted from the slot attribute's value
};

// Order matters: a kind whose Num exceeds its table stops the parse, so the kinds listed after it
// are never read.
constexpr KindDesc kKinds[] = {
    {SkinKind::Forms, "Forms", "FormBase", "FormBaseSplit", 1},
    {SkinKind::Buttons, "Buttons", "ButtonBase", "ButtonBaseStyle", 0},
    {SkinKind::ScrollBars, "ScrollBars", "ScrollBarBase", "ScrollBarBaseSplit", 0},
    {SkinKind::ToolTips, "ToolTips", "ToolTipBase", "ToolTipBaseSplit", 1},
    {SkinKind::ProgressBars, "ProgressBars", "ProgressBarBase", "ProgressBarBaseSplit", 1},
    {SkinKind::ComBoxs, "ComBoxs", "ComBoxBase", "ComBoxBaseSplit", 1},
    {SkinKind::Others, "Others", "OtherBase", "OtherBaseSplit", 1},
};

// Calls fn with the kind's table (a std::array of styles).
template <typename Fn>
decltype(auto) WithTable(SkinInfo& skin, SkinKind kind, Fn&& fn) {
    // Others breaks out of the switch to the final return, so every path returns the same type.
    switch (kind) {
        case SkinKind::Forms: return fn(skin.Forms);
        case SkinKind::Buttons: return fn(skin.Buttons);
        case SkinKind::ScrollBars: return fn(skin.ScrollBars);
        case SkinKind::ToolTips: return fn(skin.ToolTips);
        case SkinKind::ProgressBars: return fn(skin.ProgressBars);
        case SkinKind::ComBoxs: return fn(skin.ComBoxs);
        case SkinKind::Others: break;
    }
    return fn(skin.Others);
}

// A description number: the leading number, rounded halves to even; nothing
// when it does not fit the target type (the step that wanted it is skipped).
template <typename Int>
std::optional<Int> ReadNumber(double value) {
    // Halves round to even, so 2.5 gives 2 and 3.5 gives 4. NaN, infinity or 40000 for int16 gives
    // nothing.
    const double r = num::RoundHalfEven(value);
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(r);
}

template <typename Int>
void Assign(Int& var, const std::string& text, double minus = 0) {
    // The offset is subtracted before rounding. When the result does not fit, var keeps its
    // earlier value.
    if (auto v = ReadNumber<Int>(num::Val(text) - minus)) var = *v;
}

std::string Num(int32_t n) { return std::to_string(n); }

// The parse's counters and piece position. They live for the whole parse, so a
// value that cannot be read leaves the one read before it, also from an
// earlier style or kind.
struct ParseVars {
    // n is a kind's style count, m a style's piece count, slot the target index, and L and T the
    // piece's top-left corner in the skin bitmap.
    int16_t n = 0, slot = 0;
    int32_t m = 0, L = 0, T = 0;
};

// The pieces, sizes (and for buttons the colours) of one style.
template <typename Style>
bool ParseStyle(const clsOperXML& doc, pugi::xml_node node, const KindDesc& k, Style& style, FIBITMAP* dib,
                ParseVars& v) {
    const auto attr = [&](const std::string& name) { return doc.GetNodeValue_byNode(node, name); };
    const std::string P = k.prefix;
    const bool toTexture = k.kind == SkinKind::Buttons || k.kind == SkinKind::ProgressBars;

    int16_t& slot = v.slot;
    int32_t &L = v.L, &T = v.T;
    style.Name = attr("Name");
    // A piece count above the slots the pieces fill is unreadable like any
    // other bad number: a damaged one would drive this loop for minutes.
    if (auto m = ReadNumber<int32_t>(num::Val(attr(P + "Num"))); m && *m <= kSkinSlots) v.m = *m;
    for (int32_t j = 1; j <= v.m; ++j) {
        const std::string J = Num(j);
        // An unreadable slot keeps the previous piece's slot, possibly from an earlier style.
        Assign(slot, attr(k.slotAttr + J), k.slotBase);
        // A slot above 9 fails the style; ParseSkin then empties the skin's name and stops.
        if (slot > 9) return false;
        Assign(L, attr(P + "Left" + J));
        Assign(T, attr(P + "Top" + J));
        // A negative slot skips the piece, but L, T and the button colours are still read.
        if (slot >= 0) {
            Assign(style.Width[slot], attr(P + "Width" + J));
            Assign(style.Height[slot], attr(P + "Height" + J));
            // Summed in 64 bits so that an overflowing edge is caught. The copy takes right and
            // bottom edges, for example L=10 and Width 20 give r=30.
            const int64_t r = static_cast<int64_t>(L) + style.Width[slot];
            const int64_t b = static_cast<int64_t>(T) + style.Height[slot];
            const bool fits = r <= std::numeric_limits<int32_t>::max() && b <= std::numeric_limits<int32_t>::max();
            // A zero or negative size cuts no piece, yet the described Width and Height stay
            // stored.
            if (style.Width[slot] > 0 && style.Height[slot] > 0 && fits) {
                style.Piece[slot].Reset(
                    dib ? FreeImage_Copy(dib, L, T, static_cast<int>(r), static_cast<int>(b)) : nullptr);
                if (toTexture) {
                    int32_t tw = 0, th = 0;
                    style.Texture[slot] = DibToTexture(style.Piece[slot].Get(), tw, th);
                    // Button and progress pieces keep only the texture; the texture's own size is
                    // discarded.
                    style.Piece[slot].Reset();
                }
            }
        }
        if constexpr (std::is_same_v<Style, SkinButtonStyle>) {
            if (j <= 4) {
                // Colours follow j, not the slot, and a missing attribute gives 0 through
                // ParseColor.
                const int32_t colour = ParseColor(attr("ButtonBaseColor" + J));
                if (j == 1) style.ColorNormal = colour;
                if (j == 2) style.ColorDisabled = colour;
                if (j == 3) style.ColorDown = colour;
                if (j == 4) style.ColorHover = colour;
            }
        }
    }
    return true;
}

void ReleaseTextures(SkinStyle& style) {
    for (auto& t : style.Texture) {
        if (UIState.LogOn) SubTextureMemory(t);
        t.reset();
    }
}

}  // namespace

// ---- loading and releasing --------------------------------------------------------------------

void ParseSkin(const clsOperXML& doc, std::string_view SkinName, engine::FiBitmap SkinDIB) {
    // Appended before parsing, so a parse that stops early still leaves the record in Skins.
    SkinInfo& skin = Skins.emplace_back();
    skin.Bitmap = std::move(SkinDIB);
    skin.Name = std::string(SkinName);
    // Borrowed from the record that owns the bitmap; pieces are copies, so they do not depend on
    // it.
    FIBITMAP* dib = skin.Bitmap.Get();

    ParseVars v;
    for (const KindDesc& k : kKinds) {
        int16_t& n = v.n;
        // n is shared across kinds. If Buttons' Num is unreadable after Forms' Num of 3, three
        // button styles are parsed.
        Assign(n, doc.GetNodeValue(k.element, "Num"));
        const bool stop = WithTable(skin, k.kind, [&](auto& table) {
            // Entry 0 is unused, so Forms' 16 entries allow up to 15 styles. A larger Num stops
            // the parse but keeps the name.
            if (n > static_cast<int>(table.size()) - 1) return true;
            for (int16_t i = 1; i <= n; ++i) {
                const std::string el = std::string(k.element) + Num(i);
                // Looked up by path, for example "Forms/Forms1".
                pugi::xml_node node = doc.GetNode_byName(std::string(k.element) + "/" + el);
                if (!ParseStyle(doc, node, k, table[static_cast<size_t>(i)], dib, v)) {
                    skin.Name.clear();
                    return true;
                }
            }
            return false;
        });
        if (stop) return;
    }
}

int32_t ParseColor(std::string_view text) {
    if (text.empty()) return 0;
    const std::vector<std::string> parts = text::Split(text, ",");
    // Parts beyond the third are ignored. For example, "10,20,300" becomes opaque 10, 20, 255, and
    // "-5" clamps to 0.
    if (parts.size() < 3) return 0;
    int32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        auto v = ReadNumber<int16_t>(num::Val(parts[static_cast<size_t>(i)]));
        if (!v) return 0;
        rgb[i] = std::clamp<int32_t>(*v, 0, 255);
    }
    return D3DColorARGB(255, rgb[0], rgb[1], rgb[2]);
}

void UnLoadSkin() {
    for (SkinInfo& skin : Skins) {
        for (auto& s : skin.Buttons) ReleaseTextures(s);
        for (auto& s : skin.ComBoxs) ReleaseTextures(s);
        for (auto& s : skin.Forms) ReleaseTextures(s);
        for (auto& s : skin.ProgressBars) ReleaseTextures(s);
        for (auto& s : skin.ScrollBars) ReleaseTextures(s);
        for (auto& s : skin.ToolTips) ReleaseTextures(s);
    }
    // Bitmaps and pieces go with their records.
    Skins.clear();
    // Restores the placeholder element 0 that every search expects.
    Skins.emplace_back();
}

void GetSkinInfo(std::string_view SkinName, std::string_view ControlName, std::vector<std::string>& NameList) {
    // Element 0 stays an empty string, so names start at index 1.
    NameList.assign(1, std::string());
    static constexpr std::pair<const char*, SkinKind> kNames[] = {
        {"Form", SkinKind::Forms},         {"Button", SkinKind::Buttons},   {"ScrollBar", SkinKind::ScrollBars},
        {"ProgressBar", SkinKind::ProgressBars}, {"ComboBox", SkinKind::ComBoxs}, {"Tooltip", SkinKind::ToolTips},
        {"Other", SkinKind::Others},
    };
    const auto it = std::find_if(std::begin(kNames), std::end(kNames),
                                 [&](const auto& e) { return ControlName == e.first; });
    if (it == std::end(kNames)) return;
    // Unlike FindSkin, every skin with that name contributes; unnamed entries, including element 0
    // of each table, are skipped.
    for (SkinInfo& skin : Skins) {
        if (skin.Name != SkinName) continue;
        WithTable(skin, it->second, [&](auto& table) {
            for (const auto& style : table)
                if (!style.Name.empty()) NameList.push_back(style.Name);
        });
    }
}

// ---- lookup ----------------------------------------------------------------------------------

SkinInfo* FindSkin(std::string_view skinName) {
    if (skinName.empty()) return nullptr;
    for (SkinInfo& skin : Skins)
        if (skin.Name == skinName) return &skin;
    return nullptr;
}

SkinStyle* FindSkinStyle(std::string_view skinName, SkinKind kind, std::string_view styleName) {
    SkinInfo* skin = FindSkin(skinName);
    if (skin == nullptr || styleName.empty()) return nullptr;
    return WithTable(*skin, kind, [&](auto& table) -> SkinStyle* {
        // Entry 0 is skipped because styles count from 1.
        for (size_t i = 1; i < table.size(); ++i)
            if (table[i].Name == styleName) return &table[i];
        return nullptr;
    });
}

SkinButtonStyle* FindSkinButtonStyle(std::string_view skinName, std::string_view styleName) {
    // The downcast holds because the Buttons table stores SkinButtonStyle, and the Buttons kind
    // only returns pointers into it.
    return static_cast<SkinButtonStyle*>(FindSkinStyle(skinName, SkinKind::Buttons, styleName));
}
