// Sections: helpers | UI_clsSpeak: state | talking: runs, headers | the layout |
//           the bubble picture and run textures | how it looks | how it is built |
//           emoticon table loaders
#include "ui/richtext/UI_clsSpeak.h"

#include <FreeImage.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "base/clsOperXML.h"
#include "platform/Clock.h"
#include "platform/DataFilePath.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modResTables.h"

namespace {

// Names this module in the lines that Talk logs.
constexpr std::string_view kModule = "UI_clsSpeak";
// Every emoticon key must begin with this character: FindFaceKey is only tried where a slash
// stands, so a key without a leading slash can never match.
constexpr char32_t kFacePrefix = U'/';
constexpr char32_t kHeaderStart = 0x1E;
constexpr char32_t kHeaderEnd = 0x1F;
// Separates the fields of a channel header; the text after the last separator is what the bubble
// shows.
constexpr std::string_view kHeaderField = "\x1c";
// Applied on every side: the text area starts 6 pixels in from the corner and is 12 pixels
// narrower than OriginalWidth.
constexpr int32_t kMargin = 6;     // text area inside the bubble's edge
constexpr int32_t kRowGap = 2;     // pixels between two rows
constexpr int32_t kOpaqueWhite = D3DColorARGB(255, 255, 255, 255);
constexpr int32_t kGlyphRim = D3DColorARGB(255, 55, 55, 55);
constexpr int32_t kBubbleKey = D3DColorARGB(0, 255, 0, 0);
// Passed as the colour key for every sheet that LoadKeyWord loads.
constexpr int32_t kSheetKey = 255;
// A countdown step is taken only when Clock::Now has moved by 1000 or more since the last step.
constexpr int64_t kSecond = 999;   // a countdown step needs more than this

// ---- helpers ----------------------------------------------------------------------------

int16_t Int16(int64_t v) { return num::CInt(static_cast<double>(v)); }
int16_t Round16(double v) { return num::CInt(v); }

// Maps the channel codes 2, 4, 8 and 16 to their colours. Any other value, including a fractional
// one, gives opaque white.
int32_t ChannelColor(double code) {
    if (code == 2) return D3DColorARGB(255, 242, 232, 5);
    if (code == 4) return D3DColorARGB(255, 0, 255, 0);
    if (code == 8) return D3DColorARGB(255, 251, 120, 3);
    if (code == 16) return D3DColorARGB(255, 128, 0, 255);
    return kOpaqueWhite;
}

// A channel header: fields separated by Chr(28), the text after the last one
// shown. The leading fields choose the colour: "0" with three fields yellow,
// "1" with five or more the channel colour of the fifth; anything else 0.
std::pair<std::string, int32_t> ParseSpeakHeader(const std::string& header) {
    // The 1-based position of the last separator. When there is none, the display text is empty
    // and colour is 0, so SplitRuns consumes the header and adds no run.
    const int p = text::InStrRev(header, kHeaderField);
    if (p == 0) return {std::string(), 0};
    std::string display = text::Mid(header, p + 1);
    // The fields come from the text before the last separator only. Example: "1␜a␜b␜c␜8␜Hi" shows
    // "Hi" and splits into 5 fields; kind 1 with f[4]="8" gives ChannelColor(8). "0␜x␜y␜Name" has
    // exactly 3 fields and gives yellow.
    const std::vector<std::string> f = text::Split(text::Left(header, p - 1), kHeaderField);
    int32_t colour = 0;
    if (f.size() >= 2 && num::IsNumeric(f[0])) {
        const double kind = num::CDbl(f[0]);
        if (kind == 0 && f.size() == 3)
            colour = D3DColorARGB(255, 255, 255, 0);
        else if (kind == 1 && f.size() >= 5 && num::IsNumeric(f[4]))
            colour = ChannelColor(num::CDbl(f[4]));
    }
    return {std::move(display), colour};
}

// The first table entry whose non-empty key starts the text at from (0-based); 0 when none.
int16_t FindFaceKey(const std::u32string& s, size_t from, size_t& keyChars) {
    // Starts at 1 to skip the spare element 0. Entries are tried in table order, so the first
    // match wins, not the longest: with "/a" listed before "/ab", the text "/ab" becomes the face
    // "/a" followed by the text "b".
    for (size_t n = 1; n < SpeakFaceTable.size(); ++n) {
        if (SpeakFaceTable[n].Key.empty()) continue;
        const std::u32string key = text::ToChars(SpeakFaceTable[n].Key);
        if (s.compare(from, key.size(), key) == 0) {
            keyChars = key.size();
            return Int16(static_cast<int64_t>(n));
        }
    }
    return 0;
}

// substr clamps count at the end of s, so asking for more characters than remain returns the tail.
std::string Chars(const std::u32string& s, size_t from, size_t count) {
    return text::FromChars(std::u32string_view(s).substr(from, count));
}

// The memory tally is reduced only while the log is on, in the same way that the loaders add to it
// only while the log is on.
void ReleaseOwned(TexturePtr& texture) {
    if (UIState.LogOn) SubTextureMemory(texture);
    texture.reset();
}

// The element 0 every table keeps.
void EnsureTableStart() {
    // Keeping element 0 as a spare lets face numbers start at 1, so Face 0 can mean a text run.
    if (SpeakFaceTable.empty()) SpeakFaceTable.emplace_back();
}

// Returns a reference to the new last entry. The reference is valid only until the table grows
// again, so callers set Key or Texture at once.
FaceInfo& AppendFace(int16_t sw, int16_t sh, int16_t tw, int16_t th, int16_t frames, int16_t speed) {
    EnsureTableStart();
    FaceInfo& face = SpeakFaceTable.emplace_back();
    face.SpriteWidth = sw;
    face.SpriteHeight = sh;
    face.TextWidth = tw;
    face.TextHeight = th;
    face.Frames = frames;
    face.Speed = speed;
    return face;
}

// Frames of a described sheet; a zero frame size gives none (a talk naming
// such an emoticon then shows nothing).
int16_t FramesOrNone(const FaceInfo& face) {
    // Example: a 96×32 sheet of 32×32 sprites gives 1 row times 3 columns, which is 3 frames.
    // Integer division drops any partial sprite.
    if (face.SpriteWidth == 0 || face.SpriteHeight == 0) return 0;
    const int64_t rows = num::IntDiv(face.TextHeight, face.SpriteHeight);
    const int64_t cols = num::IntDiv(face.TextWidth, face.SpriteWidth);
    return num::CInt(static_cast<double>(rows * cols));
}

}  // namespace

// ---- UI_clsSpeak: state -------------------------------------------------------------------

UI_clsSpeak::~UI_clsSpeak() { Delete(); }

// Runs hold scene pixels, so moving the bubble shifts each one by the difference: moving Left from
// 100 to 120 adds 20 to every X.
void UI_clsSpeak::Left(int16_t value) {
    const int32_t dx = int32_t{value} - left_;
    for (SpeakRun& run : runs_) run.X += dx;
    left_ = value;
}

void UI_clsSpeak::Top(int16_t value) {
    const int32_t dy = int32_t{value} - top_;
    for (SpeakRun& run : runs_) run.Y += dy;
    top_ = value;
}

int16_t UI_clsSpeak::OriginalWidth() const { return Round16(originalWidth_); }

void UI_clsSpeak::OriginalWidth(float value) {
    originalWidth_ = value;
    // Example: 200 gives a width_ of 188. The layout computes its own wrap width from
    // originalWidth_, and Talk later replaces width_ with the bubble's size.
    width_ = num::CLng(static_cast<double>(value) - 2 * kMargin);
}

int16_t UI_clsSpeak::OriginalHeight() const { return Round16(originalHeight_); }
int16_t UI_clsSpeak::Width() const { return Int16(width_); }
int16_t UI_clsSpeak::Height() const { return Int16(height_); }

// ---- talking: runs, headers ------------------------------------------------------------------

void UI_clsSpeak::Talk(const std::string& strText) {
    // CRLF is removed first, then any lone CR or LF. The old runs are released before the new ones
    // are split, and the countdown restarts at the disappear time.
    const std::string talk = text::Replace(text::Replace(text::Replace(strText, "\r\n", ""), "\r", ""), "\n", "");
    ReleaseRuns();
    secondsLeft_ = disappearTime_;
    SplitRuns(talk);
    for (const SpeakRun& run : runs_) {
        // The check runs on the raw runs, before any layout or texture work, so a failing talk
        // builds nothing. The bubble texture from the previous talk is kept.
        if (run.Face > 0 && At(SpeakFaceTable, run.Face).Frames < 1) {
            LogError(RuntimeError(kErrDivisionByZero, "emoticon " + SpeakFaceTable[run.Face].Key + " has no frames"),
                     "Talk", kModule);
            ReleaseRuns();
            Visible = false;
            return;
        }
    }
    // This order is required. LayoutRuns sets width_ and height_, which ComposeBubble tiles to.
    // Textures are built for the laid-out pieces, whose text Cut may have split. The clock is
    // stamped last, so the countdown starts when the bubble is shown.
    LayoutRuns();
    ComposeBubble();
    BuildRunTextures();
    lastTick_ = platform::Clock::Now();
    Visible = true;
}

void UI_clsSpeak::AddTextRun(const std::string& text, int32_t colour) {
    // At most 32767 runs: the run that would be the 32768th raises overflow instead.
    if (runs_.size() >= INT16_MAX) throw RuntimeError(kErrOverflow);
    SpeakRun& run = runs_.emplace_back();
    run.Text = text;
    run.Color = colour;
    const WrapResult cells = MeasureCells(run.Text, fontName_, fontSize_, false, false);
    // Text that measures as empty keeps a width and height of 0, so it always fits a row and adds
    // no height to it.
    if (!cells.Empty) {
        run.Width = cells.TotalWidth;
        run.Height = cells.CellHeight;
    }
}

// Walks the code points. Text between specials becomes runs in color. Example: with the key
// "/smile", "hi/smile there" gives "hi", the face, then " there". A slash that matches no key, or
// a header start without an end marker, stays ordinary text.
void UI_clsSpeak::SplitRuns(const std::string& talk) {
    const std::u32string s = text::ToChars(talk);
    size_t start = 0;  // first character not yet in a run
    size_t i = 0;
    auto flushText = [&](size_t end) {
        if (end > start) AddTextRun(Chars(s, start, end - start), color);
    };
    while (i < s.size()) {
        if (s[i] == kFacePrefix) {
            size_t keyChars = 0;
            const int16_t face = FindFaceKey(s, i, keyChars);
            if (face > 0) {
                flushText(i);
                if (runs_.size() >= INT16_MAX) throw RuntimeError(kErrOverflow);
                SpeakRun& run = runs_.emplace_back();
                run.Face = face;
                run.Width = SpeakFaceTable[face].SpriteWidth;
                run.Height = SpeakFaceTable[face].SpriteHeight;
                start = i = i + keyChars;
                continue;
            }
        } else if (s[i] == kHeaderStart && s.size() - i > 4) {
            const size_t j = s.find(kHeaderEnd, i);
            if (j != std::u32string::npos) {
                flushText(i);
                // A header consumes everything up to and including its end marker, even when its
                // display text is empty and no run is added.
                const auto [display, colour] = ParseSpeakHeader(Chars(s, i + 1, j - i - 1));
                start = i = j + 1;
                if (!display.empty()) AddTextRun(display, colour);
                continue;
            }
        }
        ++i;
    }
    flushText(s.size());
}

// ---- the layout ----------------------------------------------------------------------------------

// Fills rows of the text area from the pen; a text run that does not fit is
// cut by its character widths, at least one character per row.
class UI_clsSpeak::Layout {
public:
    // The origin is the bubble's corner plus the margin. The wrap width w_ is OriginalWidth minus
    // 12, the same value the OriginalWidth setter derives.
    explicit Layout(UI_clsSpeak& bubble)
        : bubble_(bubble),
          x0_(Int16(int32_t{bubble.left_} + kMargin)),
          y0_(Int16(int32_t{bubble.top_} + kMargin)),
          w_(num::CLng(static_cast<double>(bubble.originalWidth_) - 2 * kMargin)),
          x_(x0_),
          y_(y0_) {}

    // A run that fits the rest of the row joins it. An emoticon that does not fit always opens a
    // new row, even when the current row is empty. Text that does not fit is cut across rows.
    std::vector<SpeakRun> Run() {
        for (const SpeakRun& run : bubble_.runs_) {
            if (used_ + run.Width <= w_) {
                h_ = std::max(h_, run.Height);
                Place(run, run.Text, run.Width);
            } else if (run.Face > 0) {
                CloseRow();
                if (run.Height > 0) h_ = run.Height;
                Place(run, run.Text, run.Width);
            } else {
                Cut(run);
            }
        }
        // CloseRow never runs for the last row, so its pieces get the final row height here.
        for (SpeakRun& piece : placed_)
            if (piece.Row == row_ && piece.RowHeight == 0) piece.RowHeight = Int16(h_);
        // Pieces of a row share their bottom edge.
        for (SpeakRun& piece : placed_)
            if (piece.Height < piece.RowHeight) piece.Y += piece.RowHeight - piece.Height;
        return std::move(placed_);
    }

private:
    // The piece copies the source's face, colour and height, and takes the given text and width.
    // Then the pen and the row's used width move right by that width.
    void Place(const SpeakRun& source, const std::string& text, int32_t width) {
        SpeakRun& piece = placed_.emplace_back(source);
        // The size is checked after the piece is added, so the piece that would be the 32768th
        // raises overflow.
        if (placed_.size() > INT16_MAX) throw RuntimeError(kErrOverflow);
        piece.Text = text;
        piece.Width = width;
        piece.Row = row_;
        piece.X = x_;
        piece.Y = y_;
        x_ += width;
        used_ += width;
    }

    // Stamps the row height on every piece of the current row. The next row starts at the left, y
    // + h + 2 below.
    void CloseRow() {
        for (SpeakRun& piece : placed_)
            if (piece.Row == row_) piece.RowHeight = Int16(h_);
        row_ = Int16(int32_t{row_} + 1);
        x_ = x0_;
        y_ = Int16(int64_t{y_} + h_ + kRowGap);
        used_ = 0;
        h_ = 0;
    }

    // Example with w_ 100, used_ 70 and five characters 12 wide: the cumulative widths reach 36 >
    // 30 at index 2. So two characters end this row, the row closes, and the remaining three (36 ≤
    // 100) open the next row, which stays open for later runs.
    void Cut(const SpeakRun& run) {
        h_ = std::max(h_, run.Height);
        std::string cleaned = run.Text;
        const WrapResult cells = MeasureCells(cleaned, bubble_.fontName_, bubble_.fontSize_, false, false);
        const std::u32string chars = text::ToChars(cleaned);
        const size_t n = std::min(chars.size(), cells.Widths.size());
        // Characters that fit the rest of this row.
        int64_t s = 0;
        // With no characters, k is 0: nothing is placed and the row loop is skipped.
        size_t k = n == 0 ? 0 : n - 1;
        for (size_t c = 0; c < n; ++c) {
            s += cells.Widths[c];
            if (s > w_ - used_) {
                k = c;
                break;
            }
        }
        // An empty row that cannot take even the first character is not closed:
        // it would stand empty and uncounted in the bubble's height.
        if (k > 0) Place(run, Chars(chars, 0, k), static_cast<int32_t>(s));
        // A row that already holds pieces is closed even when none of this run fitted it.
        if (k > 0 || used_ > 0) CloseRow();
        // Whole rows of the rest.
        size_t from = k;
        // Each pass fills one fresh row. The last portion that fits is placed without closing its
        // row, so following runs can continue on it.
        while (from < n) {
            int64_t sum = 0;
            std::optional<size_t> over;
            for (size_t c = from; c < n; ++c) {
                sum += cells.Widths[c];
                if (sum > w_) {
                    over = c;
                    break;
                }
            }
            h_ = std::max(h_, run.Height);
            if (!over) {
                Place(run, Chars(chars, from, n - from), static_cast<int32_t>(sum));
                return;
            }
            // A character wider than the bubble still takes a row of its own.
            const size_t take = std::max<size_t>(*over - from, 1);
            Place(run, Chars(chars, from, take), static_cast<int32_t>(sum));
            CloseRow();
            from += take;
        }
    }

    UI_clsSpeak& bubble_;
    const int32_t x0_, y0_, w_;
    int32_t x_, y_;
    int16_t row_ = 1;
    int32_t used_ = 0, h_ = 0;
    std::vector<SpeakRun> placed_;
};

void UI_clsSpeak::LayoutRuns() {
    // The layout reads the current runs, so the old runs are released and replaced only after it
    // returns.
    std::vector<SpeakRun> placed = Layout(*this).Run();
    ReleaseRuns();
    runs_ = std::move(placed);

    int64_t rowHeights = 0, total = 0;
    int16_t lastRow = 0;
    for (const SpeakRun& piece : runs_) {
        // Rows are numbered from 1 and lastRow starts at 0, so this adds each row's height exactly
        // once.
        if (piece.Row != lastRow) rowHeights += piece.RowHeight;  // the first piece of each row
        lastRow = piece.Row;
        total += piece.Width;
    }
    // Example: two rows 14 and 20 high give 2×2 + 34 + 12 = 50. With no runs the height is 12.
    height_ = Int16(Int16(2 * int64_t{lastRow} + rowHeights) + int64_t{2 * kMargin});
    // Example with OriginalWidth 200: pieces totalling 80 give a width of 92. A total of 250 gives
    // 197.
    width_ = total >= originalWidth_ ? num::CLng(static_cast<double>(originalWidth_) - 3)
                                     : num::CLng(static_cast<double>(total) + 2 * kMargin);
    // The pointer's height is added below the text area, where ComposeBubble pastes it.
    if (tail_) height_ += static_cast<int32_t>(FreeImage_GetHeight(tail_));
}

// ---- the bubble picture and run textures ------------------------------------------------------

void UI_clsSpeak::ComposeBubble() {
    if (!panel_) return;  // a bubble made from a picture file keeps that picture
    // The panel is tiled to the bubble's laid-out size. If that fails, the previous bubble texture
    // stays.
    engine::FiBitmap composed = TileSkinImage(panel_, width_, height_);
    if (!composed) return;
    if (tail_) {
        const int32_t tw = static_cast<int32_t>(FreeImage_GetWidth(tail_));
        const int32_t th = static_cast<int32_t>(FreeImage_GetHeight(tail_));
        // Example: a width of 92 and a pointer 16 wide give x 38. The pointer's bottom sits one
        // pixel above the bubble's bottom edge.
        const int32_t x = num::CLng((static_cast<double>(width_) - tw) / 2);
        // Alpha above 255: the pointer's pixels replace the panel's.
        FreeImage_Paste(composed.Get(), tail_, x, height_ - th - 1, 256);
    }
    int32_t w = 0, h = 0;
    ReplaceBubble(DibToTexture(composed.Get(), w, h));
}

void UI_clsSpeak::BuildRunTextures() {
    for (SpeakRun& run : runs_) {
        if (run.Face == 0) {
            int32_t w = run.Width, h = run.Height;
            // Each text piece gets its own outlined texture. The size TextToTexture reports
            // replaces the measured size and is the size Render draws.
            run.Texture = TextToTexture(run.Text, fontName_, fontSize_, run.Color, w, h, false, false, false, false,
                                        false, kGlyphRim);
            run.Width = w;
            run.Height = h;
            continue;
        }
        const FaceInfo& face = At(SpeakFaceTable, run.Face);
        // Emoticons with a resource id use the shared resource texture, loaded on demand. The
        // others use the table's sheet. Neither is owned by the run.
        if (face.ResId != 0) {
            LoadImageEntry(face.ResId);
            run.Texture = At(ResTextures, face.ResId).Texture;
        } else {
            run.Texture = face.Texture;
        }
    }
}

void UI_clsSpeak::ReleaseRuns() {
    for (SpeakRun& run : runs_) {
        // Only text textures go through ReleaseOwned. Emoticon runs just drop their reference, so
        // the table's sheets and the memory tally stay as they are.
        if (run.Face == 0)
            ReleaseOwned(run.Texture);
        else
            run.Texture.reset();  // the table's sheet
    }
    runs_.clear();
}

void UI_clsSpeak::ReplaceBubble(TexturePtr texture) {
    // The old texture is released before the new one takes its place, and the tally is reduced
    // while the log is on.
    ReleaseOwned(bubble_);
    bubble_ = std::move(texture);
}

// ---- how it looks ------------------------------------------------------------------------------

void UI_clsSpeak::Render(bool bLostDevice) {
    // A hidden bubble neither draws nor counts down.
    if (!Visible) return;
    const int64_t now = platform::Clock::Now();
    // A face is due once Speed has passed since its LastStep.
    auto due = [now](const FaceInfo& face) { return now - face.LastStep >= face.Speed; };
    if (!bLostDevice) {
        DrawSprite(bubble_, 0, 0, static_cast<float>(width_), static_cast<float>(height_), left_, top_, 1, 1, 0,
                   kOpaqueWhite, 0);
        for (SpeakRun& run : runs_) {
            if (run.Face == 0) {
                DrawSprite(run.Texture, 0, 0, static_cast<float>(run.Width), static_cast<float>(run.Height),
                           static_cast<float>(run.X), static_cast<float>(run.Y), 1, 1, 0, kOpaqueWhite, 0);
                continue;
            }
            // Guards against a table that has shrunk since the talk was laid out.
            if (static_cast<size_t>(run.Face) >= SpeakFaceTable.size()) continue;  // the table was emptied
            const FaceInfo& face = SpeakFaceTable[run.Face];
            // The source x is Frame times SpriteWidth: frame 2 of a 32-wide sprite starts at x 64.
            DrawSprite(run.Texture, static_cast<float>(int32_t{run.Frame} * face.SpriteWidth), 0,
                       static_cast<float>(run.Width), static_cast<float>(run.Height), static_cast<float>(run.X),
                       static_cast<float>(run.Y), 1, 1, 0, kOpaqueWhite, 0);
            if (due(face) && face.Frames > 0) run.Frame = static_cast<int16_t>((run.Frame + 1) % face.Frames);
        }
    }
    // The stamps are updated only after all runs are drawn, so every run of the same face sees the
    // same due result this frame. With bLostDevice only these stamps and the countdown move.
    for (size_t n = 1; n < SpeakFaceTable.size(); ++n)
        if (due(SpeakFaceTable[n])) SpeakFaceTable[n].LastStep = now;
    // Only one step is taken per Render, so a long gap between frames still counts as one second.
    // Example: a disappear time of 3 hides the bubble at the third step and clears id.
    if (now - lastTick_ > kSecond) {
        secondsLeft_ = static_cast<int16_t>(secondsLeft_ - 1);
        if (secondsLeft_ < 1) {
            Visible = false;
            id = 0;
        }
        lastTick_ = now;
    }
}

// ---- how it is built ---------------------------------------------------------------------------

void UI_clsSpeak::Create(const std::string& path, int16_t iDisappearTime) {
    // The texture uses D3DX default sizes, no filtering and kBubbleKey as the colour key. On
    // failure the exception is raised before any state changes.
    TexturePtr texture = EnsureD3DX().CreateTextureFromFileEx(
        UIDevice, path, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
        D3DX_FILTER_NONE, static_cast<D3DCOLOR>(kBubbleKey), nullptr, nullptr);
    if (!texture) throw D3DError(D3DXERR_INVALIDDATA, "bubble picture not made from " + path);
    if (UIState.LogOn) AddTextureMemory(texture);
    // panel_ stays null, so ComposeBubble leaves this picture in place for every talk.
    ReplaceBubble(std::move(texture));
    disappearTime_ = iDisappearTime;
    fontName_ = "宋体";
    fontSize_ = 9;
}

void UI_clsSpeak::CreateEx(FIBITMAP* panDib, FIBITMAP* vDib, int16_t iDisappearTime) {
    // Only the pointers are stored. No bubble texture exists until the first Talk composes one.
    panel_ = panDib;
    tail_ = vDib;
    disappearTime_ = iDisappearTime;
    fontName_ = "宋体";
    fontSize_ = 9;
}

// panel_, tail_ and the emoticon table are left untouched.
void UI_clsSpeak::Delete() {
    ReleaseRuns();
    ReleaseOwned(bubble_);
}

// ---- emoticon table loaders ------------------------------------------------------------------------

namespace {

// Each entry of an emoticon description, with its "facepath" text.
template <typename Add>
void ForEachFace(const std::string& path, Add add) {
    clsOperXML xml;
    xml.LoadFiles(path);
    FaceDescriptionNames names;
    FaceDescriptionNamesOf(1, names);
    // Entries are named Entry followed by 1 up to the count read from the file.
    const int16_t n = FaceDescriptionNumber(xml.GetNodeValue(names.Count, ""));
    for (int32_t i = 1; i <= n; ++i) {
        std::string facePath;
        FaceInfo face = ReadFaceDescription(xml, names.Entry + std::to_string(i), facePath);
        // The frame count is always replaced by the one computed from the sheet and sprite sizes.
        face.Frames = FramesOrNone(face);
        add(face, facePath);
    }
}

}  // namespace

void UI_clsSpeak::LoadKeyWord(const std::string& path, const std::string& strGamePath) {
    ForEachFace(path, [&](const FaceInfo& face, const std::string& facePath) {
        // A sheet path that leaves the game's folder loads nothing.
        const std::optional<std::string> sheet = platform::DataFilePath(facePath);
        // An empty sheet path makes LoadSprite append the entry and then raise, which ends the
        // loading of the remaining entries in the file.
        LoadSprite(face.Key, sheet ? strGamePath + *sheet : std::string(), face.SpriteWidth, face.SpriteHeight,
                   face.TextWidth, face.TextHeight, face.Frames, face.Speed, kSheetKey);
    });
}

void UI_clsSpeak::LoadKeyWordRes(const std::string& path) {
    // Reads only while the table holds no more than its spare element 0.
    if (SpeakFaceTable.size() > 1) return;
    ForEachFace(path, [](FaceInfo& face, const std::string&) {
        EnsureTableStart();
        SpeakFaceTable.push_back(std::move(face));
    });
}

void UI_clsSpeak::LoadSprite(const std::string& strKeyFace, const std::string& path, int16_t iSpriteWidth,
                             int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                             int16_t iSpeed, int32_t lngColorKey) {
    // The entry is appended before the sheet loads, so it stays without a texture when loading
    // fails. back() is this entry, because nothing else is appended in between.
    AppendFace(iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed).Key = strKeyFace;
    TexturePtr texture = path.empty() ? nullptr
                                      : EnsureD3DX().CreateTextureFromFileEx(
                                            UIDevice, path, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                            static_cast<D3DCOLOR>(lngColorKey), nullptr, nullptr);
    if (!texture) throw D3DError(D3DXERR_INVALIDDATA, "emoticon sheet not made from " + path);
    if (UIState.LogOn) AddTextureMemory(texture);
    SpeakFaceTable.back().Texture = std::move(texture);
}

void UI_clsSpeak::LoadSpriteFromMemory(const std::vector<uint8_t>& TexArr, int16_t iSpriteWidth,
                                       int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight,
                                       int16_t iFrameCount, int16_t iSpeed, int32_t lngColorKey) {
    AppendFace(iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed);
    // Unlike LoadSprite, the texture is sized to iTexWidth × iTexHeight rather than the D3DX
    // default. The entry gets no key, so FindFaceKey skips it.
    TexturePtr texture = EnsureD3DX().CreateTextureFromFileInMemoryEx(
        UIDevice, TexArr.data(), TexArr.size(), iTexWidth, iTexHeight, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
        D3DX_FILTER_NONE, D3DX_FILTER_NONE, static_cast<D3DCOLOR>(lngColorKey), nullptr, nullptr);
    if (!texture) throw D3DError(D3DXERR_INVALIDDATA, "emoticon sheet not made from memory");
    if (UIState.LogOn) AddTextureMemory(texture);
    SpeakFaceTable.back().Texture = std::move(texture);
}

void UI_clsSpeak::LoadSpriteTexture(const TexturePtr& texture, int16_t iSpriteWidth, int16_t iSpriteHeight,
                                    int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed,
                                    int32_t /*lngColorKey*/) {
    // The caller's texture is shared rather than loaded. The colour key is not used.
    AppendFace(iSpriteWidth, iSpriteHeight, iTexWidth, iTexHeight, iFrameCount, iSpeed).Texture = texture;
    if (UIState.LogOn) AddTextureMemory(texture);
}
