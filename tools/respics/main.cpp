// Draws the pictures compiled into the executable: plain button faces with
// their words, ticks, marks, backgrounds and the logo, at the sizes the
// windows use. Writes GIF files (the tip background as JPEG data) into the
// folder given as the first argument; the second names a CJK font file.
//
// Sections: canvas | shapes | text | writers | pictures | main
#include <ft2build.h>
#include FT_FREETYPE_H
#include <FreeImage.h>

#include "common/CentredText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// ---- canvas -------------------------------------------------------------------
struct Rgb {
    // Channels are int so the arithmetic is unbounded. ToBitmap24 clamps each one to 0..255.
    int r, g, b;
};
// Any pixel exactly this colour becomes transparent in the GIF when the palette holds it, so
// visible drawing must not use it.
constexpr Rgb kKey{255, 0, 255};  // transparent in the GIF output

// Row-major pixels at index y*w+x, all starting at the fill colour.
struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    Canvas(int width, int height, Rgb fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    // Weight a is clamped to 1. Off-canvas points and a<=0 are ignored, so shapes can pass raw
    // coverage without bounds checks. Example: a=0.5 of white over black gives 127.5 per channel,
    // which lround makes 128.
    void Blend(int x, int y, Rgb c, double a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        a = std::min(a, 1.0);
        Rgb& p = px[static_cast<size_t>(y) * w + x];
        p = {static_cast<int>(std::lround(p.r + (c.r - p.r) * a)), static_cast<int>(std::lround(p.g + (c.g - p.g) * a)),
             static_cast<int>(std::lround(p.b + (c.b - p.b) * a))};
    }
};

// ---- shapes -------------------------------------------------------------------
void FillRect(Canvas& cv, int x0, int y0, int x1, int y1, Rgb c) {
    // Half-open bounds: x0..x1-1 and y0..y1-1.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) cv.Blend(x, y, c, 1);
}

// Vertical gradient from top to bottom colour.
void Gradient(Canvas& cv, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom) {
    for (int y = y0; y < y1; ++y) {
        // t runs from 0 on the first row to 1 on the last, and a single row gets the top colour.
        // Example: for 47 rows, row 23 gives 23/46 = 0.5. The colour is truncated by int().
        const double t = y1 - y0 > 1 ? double(y - y0) / (y1 - y0 - 1) : 0;
        Rgb c{int(top.r + (bottom.r - top.r) * t), int(top.g + (bottom.g - top.g) * t),
              int(top.b + (bottom.b - top.b) * t)};
        for (int x = x0; x < x1; ++x) cv.Blend(x, y, c, 1);
    }
}

// Four strips drawn inside the rectangle, so the frame never grows it. The corner pixels are
// painted twice.
void Frame(Canvas& cv, int x0, int y0, int x1, int y1, Rgb c, int width = 1) {
    FillRect(cv, x0, y0, x1, y0 + width, c);
    FillRect(cv, x0, y1 - width, x1, y1, c);
    FillRect(cv, x0, y0, x0 + width, y1, c);
    FillRect(cv, x1 - width, y0, x1, y1, c);
}

// Key-coloured corners, so the face shows rounded.
void CutCorners(Canvas& cv, int r) {
    // Each pixel of an r-by-r corner square whose centre lies farther than r from (r,r) is keyed,
    // and the result is mirrored to all four corners. Example: r=9 for an 88×47 face, and pixel
    // (0,0) at distance about 12.0 is keyed.
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x) {
            const double d = std::hypot(r - x - 0.5, r - y - 0.5);
            if (d <= r) continue;
            cv.Blend(x, y, kKey, 1);
            cv.Blend(cv.w - 1 - x, y, kKey, 1);
            cv.Blend(x, cv.h - 1 - y, kKey, 1);
            cv.Blend(cv.w - 1 - x, cv.h - 1 - y, kKey, 1);
        }
}

// A thick line with soft edges.
void Line(Canvas& cv, double ax, double ay, double bx, double by, double thick, Rgb c) {
    // Every canvas pixel centre is projected onto the segment. Clamping t rounds the ends.
    // Coverage thick/2+0.5-d is full within thick/2-0.5 and fades to zero one pixel further out.
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double d = std::hypot(px - (ax + t * dx), py - (ay + t * dy));
            cv.Blend(x, y, c, thick / 2 + 0.5 - d);
        }
}

// Same soft edge as Line: full coverage to r-0.5, none beyond r+0.5. Every pixel of the canvas is
// visited.
void Disc(Canvas& cv, double cx, double cy, double r, Rgb c) {
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x) cv.Blend(x, y, c, r + 0.5 - std::hypot(x + 0.5 - cx, y + 0.5 - cy));
}

// ---- text ---------------------------------------------------------------------
FT_Library gFt = nullptr;
// Set once in main before any picture is built. Text reads it, so drawing before that would pass a
// null face.
FT_Face gFace = nullptr;

// The length comes from the lead byte, and its low bits start the code point. Each continuation
// byte then adds 6 bits. Example: lead 0xE8 means 3 bytes, starting from 0x8.
std::u32string Utf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut short at the end of the string stops at the last byte present.
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Draws a text centred on (cx, cy).
void Text(Canvas& cv, const std::string& utf8, int size, double cx, double cy, Rgb c) {
    // DrawCentredText reports per-pixel coverage, and the callback blends the colour with that
    // weight.
    toolsupport::DrawCentredText(gFace, Utf32(utf8), size, cx, cy,
                                 [&](int x, int y, double coverage) { cv.Blend(x, y, c, coverage); });
}

// ---- writers ------------------------------------------------------------------
FIBITMAP* ToBitmap24(const Canvas& cv) {
    // FreeImage stores scanlines bottom-up, so canvas row y goes to scanline h-1-y. The FI_RGBA_*
    // offsets place each channel in the platform's byte order.
    FIBITMAP* bmp = FreeImage_Allocate(cv.w, cv.h, 24);
    for (int y = 0; y < cv.h; ++y) {
        BYTE* row = FreeImage_GetScanLine(bmp, cv.h - 1 - y);
        for (int x = 0; x < cv.w; ++x) {
            const Rgb& p = cv.px[static_cast<size_t>(y) * cv.w + x];
            row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(std::clamp(p.r, 0, 255));
            row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(std::clamp(p.g, 0, 255));
            row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp(p.b, 0, 255));
        }
    }
    return bmp;
}

bool WriteGif(const Canvas& cv, const std::filesystem::path& file) {
    FIBITMAP* rgb = ToBitmap24(cv);
    RGBQUAD reserve{};
    reserve.rgbRed = kKey.r;
    reserve.rgbGreen = kKey.g;
    reserve.rgbBlue = kKey.b;
    // Wu quantization to 256 colours, with the key reserved as one entry so that it survives
    // exactly.
    FIBITMAP* pal = FreeImage_ColorQuantizeEx(rgb, FIQ_WUQUANT, 256, 1, &reserve);
    FreeImage_Unload(rgb);
    if (!pal) return false;
    const RGBQUAD* colours = FreeImage_GetPalette(pal);
    bool keyed = false;
    // The transparent index is set only when some pixel is exactly the key. Otherwise a palette
    // entry that happened to match would not turn see-through.
    for (const Rgb& p : cv.px) keyed = keyed || (p.r == kKey.r && p.g == kKey.g && p.b == kKey.b);
    if (keyed)
        for (int i = 0; i < 256; ++i)
            if (colours[i].rgbRed == kKey.r && colours[i].rgbGreen == kKey.g && colours[i].rgbBlue == kKey.b) {
                FreeImage_SetTransparentIndex(pal, i);
                break;
            }
    const bool ok = FreeImage_Save(FIF_GIF, pal, file.c_str(), 0);
    FreeImage_Unload(pal);
    return ok;
}

bool WriteJpeg(const Canvas& cv, const std::filesystem::path& file) {
    FIBITMAP* rgb = ToBitmap24(cv);
    // JPEG has no transparency, so this writer is used only for pictures whose fill and shapes
    // avoid the key.
    const bool ok = FreeImage_Save(FIF_JPEG, rgb, file.c_str(), JPEG_QUALITYSUPERB);
    FreeImage_Unload(rgb);
    return ok;
}

// ---- pictures -----------------------------------------------------------------
constexpr Rgb kNavy{24, 48, 88}, kBlue{52, 108, 178}, kSky{120, 176, 232}, kWhite{255, 255, 255},
    kGrey{150, 150, 150}, kLightGrey{205, 205, 205}, kGold{236, 190, 64}, kGreen{40, 160, 70}, kRed{200, 40, 40},
    kPanel{20, 32, 52};

// A button face: rounded, gradient, framed, with its word.
Canvas Face(int w, int h, const std::string& word, Rgb top, Rgb bottom, Rgb ink, int textSize) {
    // Corners are cut last so they also cut through the frame and text. The radius is min(w,h)/5:
    // 9 for 88×47 and 5 for 108×27.
    Canvas cv(w, h, top);
    Gradient(cv, 0, 0, w, h, top, bottom);
    Frame(cv, 0, 0, w, h, kNavy);
    Text(cv, word, textSize, w / 2.0, h / 2.0, ink);
    CutCorners(cv, std::min(w, h) / 5);
    return cv;
}

// Keyed background with a coloured disc of radius size/2-1. Two white diagonals run from 32% to
// 68% of the size, size/9 thick. For 41 that means strokes from about 13.1 to 27.9, 4.6 thick.
Canvas CloseFace(int size, bool hover) {
    Canvas cv(size, size, kKey);
    Disc(cv, size / 2.0, size / 2.0, size / 2.0 - 1, hover ? kRed : kBlue);
    const double m = size * 0.32;
    Line(cv, m, m, size - m, size - m, size / 9.0, kWhite);
    Line(cv, size - m, m, m, size - m, size / 9.0, kWhite);
    return cv;
}

Canvas TickBox(int w, int h, bool ticked) {
    Canvas cv(w, h, kWhite);
    Frame(cv, 0, 0, w, h, kNavy, 2);
    // Two strokes meeting at (0.42w, 0.74h) form the tick. An unticked box is only the white face
    // with its 2-pixel frame.
    if (ticked) Line(cv, w * 0.22, h * 0.52, w * 0.42, h * 0.74, 3, kGreen), Line(cv, w * 0.42, h * 0.74, w * 0.8, h * 0.26, 3, kGreen);
    return cv;
}

Canvas ChoiceBox(int size, bool chosen) {
    Canvas cv(size, size, kKey);
    // The white disc is 2 smaller in radius, which leaves a navy ring about 2 pixels wide. The
    // chosen dot has radius size/4, 6.75 for 27.
    Disc(cv, size / 2.0, size / 2.0, size / 2.0 - 1, kNavy);
    Disc(cv, size / 2.0, size / 2.0, size / 2.0 - 3, kWhite);
    if (chosen) Disc(cv, size / 2.0, size / 2.0, size / 4.0, kBlue);
    return cv;
}

// On a keyed background: a green tick when accepted, otherwise a red cross corner to corner, both
// 4 thick.
Canvas Mark(int w, int h, bool accepted) {
    Canvas cv(w, h, kKey);
    if (accepted) {
        Line(cv, w * 0.15, h * 0.55, w * 0.4, h * 0.82, 4, kGreen);
        Line(cv, w * 0.4, h * 0.82, w * 0.88, h * 0.2, 4, kGreen);
    } else {
        Line(cv, w * 0.2, h * 0.2, w * 0.8, h * 0.8, 4, kRed);
        Line(cv, w * 0.8, h * 0.2, w * 0.2, h * 0.8, 4, kRed);
    }
    return cv;
}

Canvas Plain(int w, int h, Rgb c) {
    Canvas cv(w, h, c);
    Frame(cv, 0, 0, w, h, kNavy);
    return cv;
}

// The login window: the title, a panel above the notice strip (which starts
// at 533) with the captions of the name and password boxes, a white field
// behind each box, and the remember-password caption beside the tick.
Canvas LoginBackground() {
    // The panel spans x 352..671 and y 200..519, framed 2 pixels inside.
    Canvas cv(1024, 728, kNavy);
    Gradient(cv, 0, 0, 1024, 728, kBlue, kNavy);
    FillRect(cv, 352, 200, 672, 520, kPanel);
    Frame(cv, 352, 200, 672, 520, kSky, 2);
    Text(cv, "大厅登录", 40, 512, 140, kWhite);
    const struct {
        const char* caption;
        int top;
    } rows[] = {{"账号", 254}, {"密码", 310}};
    // Each caption is centred at x 460, 8 below the row top. The white field spans 494..594 and
    // top-3..top+18, and its frame sits one pixel outside the field.
    for (const auto& r : rows) {
        Text(cv, r.caption, 16, 460, r.top + 8, kWhite);
        FillRect(cv, 494, r.top - 3, 595, r.top + 19, kWhite);
        Frame(cv, 493, r.top - 4, 596, r.top + 20, kSky);
    }
    Text(cv, "记住密码", 14, 502, 356, kWhite);
    return cv;
}

Canvas TipBackground() {
    Canvas cv(343, 195, kBlue);
    Gradient(cv, 0, 0, 343, 195, kSky, kBlue);
    Frame(cv, 0, 0, 343, 195, kNavy, 3);
    FillRect(cv, 3, 3, 340, 34, kNavy);
    Text(cv, "提示", 18, 171.5, 18.5, kWhite);
    FillRect(cv, 6, 66, 337, 127, kPanel);
    Frame(cv, 6, 66, 337, 127, kSky);
    return cv;
}

// The registration window: a parchment panel, the title, the row captions
// and a dark framed field behind each text box.
Canvas RegistBackground() {
    // Each row's field is a dark olive rectangle, 28 pixels tall, starting 2 above the row top.
    const Rgb parchment{236, 220, 180}, edge{214, 190, 140}, ink{90, 56, 20}, field{64, 64, 0};
    Canvas cv(343, 374, parchment);
    Gradient(cv, 0, 0, 343, 374, parchment, edge);
    Frame(cv, 0, 0, 343, 374, ink, 3);
    Text(cv, "注册", 20, 171.5, 20, ink);
    const struct {
        const char* caption;
        int top;
    } rows[] = {{"账号", 44}, {"昵称", 86}, {"身份证", 165}, {"密码", 209}, {"确认密码", 253}};
    for (const auto& r : rows) {
        Text(cv, r.caption, 14, 62, r.top + 12, ink);
        FillRect(cv, 108, r.top - 2, 277, r.top + 26, field);
        Frame(cv, 108, r.top - 2, 277, r.top + 26, ink);
    }
    // The gender row has no field, only its caption and two option words centred at 178 and 240.
    Text(cv, "性别", 14, 62, 141, ink);
    Text(cv, "男", 14, 178, 141, ink);
    Text(cv, "女", 14, 240, 141, ink);
    return cv;
}

Canvas Logo(int size) {
    Canvas cv(size, size, kKey);
    // The gold disc leaves a navy ring max(1.5, size/12) wide: 4 at 48, about 2.7 at 32, 1.5 at
    // 16.
    Disc(cv, size / 2.0, size / 2.0, size / 2.0 - 0.5, kNavy);
    Disc(cv, size / 2.0, size / 2.0, size / 2.0 - std::max(1.5, size / 12.0), kGold);
    // The glyph size is size*5/8 in integer arithmetic: 30 at 48 and 20 at 32. Smaller logos get a
    // navy dot of radius size/5 instead.
    if (size >= 32) Text(cv, "厅", size * 5 / 8, size / 2.0, size / 2.0, kNavy);
    else Disc(cv, size / 2.0, size / 2.0, size / 5.0, kNavy);
    return cv;
}

// ---- main ---------------------------------------------------------------------
struct Output {
    // A path relative to the output folder, whose subfolder is created before writing.
    std::string name;
    Canvas picture;
    // Chooses WriteJpeg over WriteGif, whatever the file name's extension.
    bool jpeg = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: respics <resources folder> [font file]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // The font argument is optional, with a fixed path as the default.
    const char* font = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
    // FreeType must be ready before any picture is built, because Text draws with gFace. On
    // failure nothing is written and the exit code is 1.
    if (FT_Init_FreeType(&gFt) != 0 || FT_New_Face(gFt, font, 0, &gFace) != 0) {
        std::fprintf(stderr, "respics: cannot open font %s\n", font);
        return 1;
    }
    const Rgb faceTop{96, 156, 224}, faceBottom{40, 88, 160}, hoverTop{150, 200, 250}, hoverBottom{70, 130, 210},
        greyTop{220, 220, 220}, greyBottom{170, 170, 170};
    std::vector<Output> pics;
    pics.push_back({"GIF/288.gif", LoginBackground()});
    pics.push_back({"GIF/289.gif", Plain(182, 39, kSky)});
    pics.push_back({"GIF/301.gif", Face(88, 47, "登录", faceTop, faceBottom, kWhite, 20)});
    pics.push_back({"GIF/302.gif", Face(88, 47, "登录", hoverTop, hoverBottom, kWhite, 20)});
    pics.push_back({"GIF/303.gif", Face(88, 47, "登录", greyTop, greyBottom, kGrey, 20)});
    pics.push_back({"GIF/304.gif", CloseFace(41, false)});
    pics.push_back({"GIF/305.gif", CloseFace(41, true)});
    // Four identical plain grey faces, one per number.
    for (int id : {307, 308, 309, 310}) pics.push_back({"GIF/" + std::to_string(id) + ".gif", Plain(55, 24, kLightGrey)});
    pics.push_back({"GIF/311.gif", TickBox(23, 22, true)});
    pics.push_back({"GIF/312.gif", Face(88, 47, "注册", faceTop, faceBottom, kWhite, 20)});
    pics.push_back({"GIF/313.gif", Face(88, 47, "注册", hoverTop, hoverBottom, kWhite, 20)});
    pics.push_back({"GIF/314.gif", TickBox(23, 22, false)});
    pics.push_back({"GIF/401.gif", Face(108, 27, "提交", faceTop, faceBottom, kWhite, 16)});
    pics.push_back({"GIF/402.gif", Face(108, 27, "提交", hoverTop, hoverBottom, kWhite, 16)});
    pics.push_back({"GIF/403.gif", Face(108, 27, "提交", greyTop, greyBottom, kGrey, 16)});
    pics.push_back({"GIF/404.gif", ChoiceBox(27, false)});
    pics.push_back({"GIF/405.gif", ChoiceBox(27, true)});
    pics.push_back({"GIF/408.gif", Mark(30, 29, true)});
    pics.push_back({"GIF/409.gif", Mark(24, 23, false)});
    // JPEG data under a .gif name.
    pics.push_back({"GIF/411.gif", TipBackground(), true});
    pics.push_back({"GIF/412.gif", Face(108, 27, "确定", faceTop, faceBottom, kWhite, 16)});
    pics.push_back({"GIF/413.gif", Face(108, 27, "确定", hoverTop, hoverBottom, kWhite, 16)});
    pics.push_back({"GIF/414.gif", Face(108, 27, "重填", faceTop, faceBottom, kWhite, 16)});
    pics.push_back({"GIF/415.gif", Face(108, 27, "重填", hoverTop, hoverBottom, kWhite, 16)});
    pics.push_back({"GIF/416.gif", CloseFace(37, false)});
    pics.push_back({"GIF/417.gif", CloseFace(37, true)});
    pics.push_back({"FORM/frmRegist.jpg", RegistBackground(), true});
    for (int size : {48, 32, 16}) pics.push_back({"ICON/logo" + std::to_string(size) + ".gif", Logo(size)});

    // A failed write is counted and the loop goes on. Any failure makes the exit code 1.
    int failed = 0;
    for (const Output& p : pics) {
        const std::filesystem::path file = out / p.name;
        std::filesystem::create_directories(file.parent_path());
        const bool ok = p.jpeg ? WriteJpeg(p.picture, file) : WriteGif(p.picture, file);
        if (!ok) {
            std::fprintf(stderr, "respics: cannot write %s\n", file.c_str());
            ++failed;
        }
    }
    // Released only after every picture is written. All drawing happened while the vector was
    // built.
    FT_Done_Face(gFace);
    FT_Done_FreeType(gFt);
    return failed == 0 ? 0 : 1;
}
