// Picture 2/1: the skin bitmap. The skin description data/UI/Skin.src.xml of
// the source tree names every style and the rectangle of each of its pieces
// (the data folder written to may be another one); this draws each
// piece into its rectangle. Window and panel styles are drawn as one framed
// sample cut into its nine cells, so their edges repeat cleanly; button faces
// are drawn by style name and face (normal, disabled, pressed, hover).
//
// Sections: reading the description | windows and panels | button faces | other kinds | family
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Families.h"

namespace datagen {

namespace {

// ---- reading the description --------------------------------------------------------

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The pieces of one style by slot (0-based); a slot without a piece stays empty.
struct Style {
    std::string name;
    std::vector<Rect> slot;
};

int Attr(pugi::xml_node n, const std::string& name) { return n.attribute(name.c_str()).as_int(); }

// Every style of one kind: <Kind><Kind1 Name=".." PNum=".." SplitJ=".." PLeftJ=".."/>...
std::vector<Style> Styles(pugi::xml_node root, const std::string& kind, const std::string& prefix,
                          const std::string& split, int slotBase) {
    std::vector<Style> out;
    const pugi::xml_node table = root.child(kind.c_str());
    const int n = table.attribute("Num").as_int();
    for (int i = 1; i <= n; ++i) {
        const pugi::xml_node s = table.child((kind + std::to_string(i)).c_str());
        Style st{s.attribute("Name").value(), {}};
        const int m = Attr(s, prefix + "Num");
        for (int j = 1; j <= m; ++j) {
            const std::string J = std::to_string(j);
            const int slot = Attr(s, split + J) - slotBase;
            if (slot < 0 || slot > 9) continue;
            if (st.slot.size() <= static_cast<size_t>(slot)) st.slot.resize(static_cast<size_t>(slot) + 1);
            st.slot[static_cast<size_t>(slot)] = {Attr(s, prefix + "Left" + J), Attr(s, prefix + "Top" + J),
                                                  Attr(s, prefix + "Width" + J), Attr(s, prefix + "Height" + J)};
        }
        out.push_back(std::move(st));
    }
    return out;
}

// Copies the w x h block of src at (sx, sy) into dst's rectangle r (pixels replaced).
void Put(Canvas& dst, const Canvas& src, int sx, int sy, const Rect& r) {
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (sx + x < src.w && sy + y < src.h && r.x + x < dst.w && r.y + y < dst.h)
                dst.px[static_cast<size_t>(r.y + y) * dst.w + r.x + x] = src.At(sx + x, sy + y);
}

// ---- windows and panels -------------------------------------------------------------

constexpr Rgba kNavy{18, 34, 64, 238}, kGoldLine{214, 172, 84}, kDeepLine{10, 20, 40};

// A framed sample of the style at w x h; its middle row and column are uniform,
// so the cells cut from it repeat without seams.
Canvas PanelSample(const std::string& name, int w, int h) {
    Canvas cv(w, h);
    if (name == "标题栏") {
        Gradient(cv, 0, 0, w, h, {44, 78, 134}, {16, 32, 64});
        FillRect(cv, 0, 0, w, 1, {120, 160, 220});
        FillRect(cv, 0, h - 2, w, h, kGoldLine);
    } else if (name == "边框") {
        FillRect(cv, 0, 0, w, h, {16, 32, 64});
    } else if (name == "列表底") {
        RoundRect(cv, 0, 0, w, h, 5, {90, 120, 170, 200});
        RoundRect(cv, 1, 1, w - 1, h - 1, 4, {8, 16, 34, 190});
    } else {  // 窗口 and any other window style
        RoundRect(cv, 0, 0, w, h, 9, kDeepLine);
        RoundRect(cv, 1, 1, w - 1, h - 1, 8, kGoldLine);
        RoundRect(cv, 3, 3, w - 3, h - 3, 6, kNavy);
        FillRect(cv, 4, 4, w - 4, 5, {255, 255, 255, 40});
    }
    return cv;
}

// Nine cells (slots 0..8, rows top, middle, bottom) cut from one sample.
void DrawNine(Canvas& skin, const Style& st) {
    if (st.slot.size() < 9) return;
    const auto& s = st.slot;
    const int cw[3] = {s[0].w, s[1].w, s[2].w}, rh[3] = {s[0].h, s[3].h, s[6].h};
    const Canvas sample = PanelSample(st.name, cw[0] + cw[1] + cw[2], rh[0] + rh[1] + rh[2]);
    for (int k = 0; k < 9; ++k) {
        const int col = k % 3, row = k / 3;
        const int sx = col == 0 ? 0 : col == 1 ? cw[0] : cw[0] + cw[1];
        const int sy = row == 0 ? 0 : row == 1 ? rh[0] : rh[0] + rh[1];
        Put(skin, sample, sx, sy, s[static_cast<size_t>(k)]);
    }
}

// ---- button faces ---------------------------------------------------------------------

enum Face { kNormal, kDisabled, kPressed, kHover };

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// The plate of a face: a rounded gradient with a dark rim, lighter under the
// pointer, darker and lower when pressed, grey when disabled.
void Plate(Canvas& cv, Face f, Rgba top, Rgba bottom, double radius) {
    if (f == kDisabled) top = {120, 124, 134}, bottom = {84, 88, 98};
    if (f == kHover) top = Mix(top, {255, 255, 255}, 0.25), bottom = Mix(bottom, {255, 255, 255}, 0.2);
    if (f == kPressed) std::swap(top, bottom), top = Mix(top, {0, 0, 0}, 0.2);
    RoundRect(cv, 0, 0, cv.w, cv.h, radius, kDeepLine);
    Canvas fill(cv.w, cv.h);
    Gradient(fill, 0, 0, cv.w, cv.h, top, bottom);
    Canvas shape(cv.w, cv.h);
    RoundRect(shape, 1, 1, cv.w - 1, cv.h - 1, std::max(0.0, radius - 1), {255, 255, 255});
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) cv.Blend(x, y, fill.At(x, y), shape.At(x, y).a / 255.0);
    if (f == kHover) {
        Canvas rim(cv.w, cv.h);
        RoundRect(rim, 1, 1, cv.w - 1, cv.h - 1, std::max(0.0, radius - 1), kGoldLine);
        RoundRect(rim, 2, 2, cv.w - 2, cv.h - 2, std::max(0.0, radius - 2), kClear);
        for (int y = 0; y < cv.h; ++y)
            for (int x = 0; x < cv.w; ++x)
                if (x < 2 || y < 2 || x >= cv.w - 2 || y >= cv.h - 2) cv.Blend(x, y, rim.At(x, y));
    }
}

Rgba Ink(Face f) { return f == kDisabled ? Rgba{190, 190, 196} : f == kPressed ? Rgba{255, 226, 120} : Rgba{255, 255, 255}; }

void Triangle(Canvas& cv, double cx, double cy, double r, int dir, Rgba c) {
    // dir: 0 up, 1 down, 2 left, 3 right
    const double a = r, b = r * 0.85;
    std::vector<std::pair<double, double>> p;
    if (dir == 0) p = {{cx - a, cy + b / 2}, {cx + a, cy + b / 2}, {cx, cy - b / 2}};
    if (dir == 1) p = {{cx - a, cy - b / 2}, {cx, cy + b / 2}, {cx + a, cy - b / 2}};
    if (dir == 2) p = {{cx + b / 2, cy - a}, {cx + b / 2, cy + a}, {cx - b / 2, cy}};
    if (dir == 3) p = {{cx - b / 2, cy - a}, {cx + b / 2, cy}, {cx - b / 2, cy + a}};
    Polygon(cv, p, c);
}

Canvas ButtonFace(const std::string& name, Face f, int w, int h) {
    Canvas cv(w, h);
    const double cx = w / 2.0, cy = h / 2.0 + (f == kPressed ? 1 : 0);
    const Rgba ink = Ink(f);
    const Rgba blueTop{78, 130, 206}, blueBottom{34, 72, 142};
    if (name == "标签") return cv;  // a caption alone, no plate
    if (IsOneOf(name, {"关闭", "小关闭"})) {
        Plate(cv, f, f == kHover ? Rgba{220, 80, 70} : blueTop, f == kHover ? Rgba{160, 40, 36} : blueBottom, 4);
        const double d = std::min(w, h) * 0.22;
        Line(cv, cx - d, cy - d, cx + d, cy + d, 2, ink);
        Line(cv, cx - d, cy + d, cx + d, cy - d, 2, ink);
    } else if (IsOneOf(name, {"最小化", "最大化", "还原"})) {
        // The window is never maximised by the system, so all three read as minimise.
        Plate(cv, f, blueTop, blueBottom, 4);
        FillRect(cv, static_cast<int>(cx - 5), static_cast<int>(cy + 3), static_cast<int>(cx + 5), static_cast<int>(cy + 5), ink);
    } else if (name == "换肤") {
        Plate(cv, f, blueTop, blueBottom, 4);
        Polygon(cv, {{cx - 7, cy - 4}, {cx - 3, cy - 7}, {cx + 3, cy - 7}, {cx + 7, cy - 4}, {cx + 5, cy - 1},
                     {cx + 3, cy - 2}, {cx + 3, cy + 6}, {cx - 3, cy + 6}, {cx - 3, cy - 2}, {cx - 5, cy - 1}},
                ink);
    } else if (IsOneOf(name, {"加", "减"})) {
        Plate(cv, f, {90, 160, 110}, {40, 110, 64}, h / 2.0);
        FillRect(cv, static_cast<int>(cx - 4), static_cast<int>(cy - 1), static_cast<int>(cx + 4), static_cast<int>(cy + 1), ink);
        if (name == "加")
            FillRect(cv, static_cast<int>(cx - 1), static_cast<int>(cy - 4), static_cast<int>(cx + 1), static_cast<int>(cy + 4), ink);
    } else if (IsOneOf(name, {"上一页", "下一页"})) {
        Plate(cv, f, blueTop, blueBottom, 4);
        Triangle(cv, cx, cy, 5, name == "上一页" ? 2 : 3, ink);
    } else if (IsOneOf(name, {"上箭头", "下箭头", "下拉"})) {
        Plate(cv, f, {96, 124, 170}, {52, 76, 120}, 2);
        Triangle(cv, cx, cy, std::min(w, h) * 0.28, name == "上箭头" ? 0 : 1, ink);
    } else if (name == "滑块") {
        Plate(cv, f, {150, 176, 220}, {96, 124, 170}, 3);
    } else if (name == "滑槽") {
        FillRect(cv, 0, 0, w, h, {12, 22, 42, 200});
        FillRect(cv, w / 2 - 1, 0, w / 2 + 1, h, {60, 80, 120, 200});
    } else if (name == "分类") {
        const bool chosen = f == kPressed;  // the chosen category is drawn pressed
        Plate(cv, f, chosen ? Rgba{244, 170, 60} : blueTop, chosen ? Rgba{196, 104, 24} : blueBottom, 6);
    } else if (IsOneOf(name, {"功能", "页签", "按钮"})) {
        Plate(cv, f, blueTop, blueBottom, name == "页签" ? 5 : 4);
    } else if (name == "开始") {
        Plate(cv, f, {250, 176, 60}, {210, 100, 20}, 8);
        Text(cv, name, 18, cx, cy, ink);
    } else {  // a face that reads its own name: 退出, 返回登录, 取消, 确定, 下载, 是, 否, 购买, 出售 ...
        const bool go = IsOneOf(name, {"确定", "是", "下载", "购买"});
        Plate(cv, f, go ? Rgba{80, 170, 100} : blueTop, go ? Rgba{36, 116, 60} : blueBottom, 5);
        Text(cv, name, h >= 26 ? 14 : 12, cx, cy, ink);
    }
    return cv;
}

// ---- other kinds ------------------------------------------------------------------------

// A combo box: left, middle and right of the box; slots 3..5 under the pointer.
void DrawCombo(Canvas& skin, const Style& st) {
    for (int half = 0; half < 2 && st.slot.size() >= static_cast<size_t>(3 * half + 3); ++half) {
        const Rect* r = &st.slot[static_cast<size_t>(3 * half)];
        const int w = r[0].w + r[1].w + r[2].w, h = r[0].h;
        Canvas sample(w, h);
        RoundRect(sample, 0, 0, w, h, 4, half == 0 ? Rgba{110, 140, 190} : kGoldLine);
        RoundRect(sample, 1, 1, w - 1, h - 1, 3, {12, 24, 48, 240});
        Put(skin, sample, 0, 0, r[0]);
        Put(skin, sample, r[0].w, 0, r[1]);
        Put(skin, sample, r[0].w + r[1].w, 0, r[2]);
    }
}

// A progress bar's trough.
void DrawTrough(Canvas& skin, const Rect& r) {
    Canvas cv(r.w, r.h);
    RoundRect(cv, 0, 0, r.w, r.h, r.h / 2.0, {70, 90, 120});
    RoundRect(cv, 1, 1, r.w - 1, r.h - 1, r.h / 2.0 - 1, {196, 206, 222});
    Put(skin, cv, 0, 0, r);
}

}  // namespace

// ---- family ---------------------------------------------------------------------------------

bool Skin(const std::filesystem::path& data) {
    const std::filesystem::path source = std::filesystem::path(DATAGEN_SOURCE_DATA) / "UI" / "Skin.src.xml";
    pugi::xml_document doc;
    if (!doc.load_file(source.c_str())) {
        std::fprintf(stderr, "datagen: cannot read %s\n", source.c_str());
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    const auto forms = Styles(root, "Forms", "FormBase", "FormBaseSplit", 1);
    const auto buttons = Styles(root, "Buttons", "ButtonBase", "ButtonBaseStyle", 0);
    const auto bars = Styles(root, "ProgressBars", "ProgressBarBase", "ProgressBarBaseSplit", 1);
    const auto combos = Styles(root, "ComBoxs", "ComBoxBase", "ComBoxBaseSplit", 1);
    const auto others = Styles(root, "Others", "OtherBase", "OtherBaseSplit", 1);

    // The bitmap is as large as the pieces reach.
    int w = 1, h = 1;
    for (const auto* kind : {&forms, &buttons, &bars, &combos, &others})
        for (const Style& st : *kind)
            for (const Rect& r : st.slot) w = std::max(w, r.x + r.w), h = std::max(h, r.y + r.h);
    Canvas skin(w, h);

    for (const Style& st : forms) DrawNine(skin, st);
    for (const Style& st : others) DrawNine(skin, st);
    for (const Style& st : buttons)
        for (size_t k = 0; k < st.slot.size() && k < 4; ++k) {
            const Rect& r = st.slot[k];
            Put(skin, ButtonFace(st.name, static_cast<Face>(k), r.w, r.h), 0, 0, r);
        }
    for (const Style& st : bars)
        if (!st.slot.empty()) DrawTrough(skin, st.slot[0]);
    for (const Style& st : combos) DrawCombo(skin, st);
    return WritePicture(data, 2, 1, skin);
}

}  // namespace datagen
