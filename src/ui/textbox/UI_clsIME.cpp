/*
 * Keeps the input method's state for the text boxes: the composition string, the committed result,
 * the current candidate page and the full-shape and symbol flags, all filled by the window-message
 * handlers through platform::InputMethod. A composition message stores the text with a trailing
 * "|" and calls DrawIME while no candidate page is held. Notifications 3 and 5 reload the page and
 * redraw, 4 clears it, and 6 rereads the conversion flags. DrawIME renders the candidates and the
 * composition into one texture and rebuilds the window quad to fit the widest line. Left and Top
 * only move the system's composition window.
 */
#include "ui/textbox/UI_clsIME.h"

#include <algorithm>
#include <exception>

#include "base/Numbers.h"
#include "engine/FiBitmap.h"
#include "platform/CodePage.h"
#include "platform/InputMethod.h"
#include "ui/core/UI_modFreeType.h"

namespace {

// The window background is drawn with alpha 180, so it is partly transparent; candidates and
// composition use alpha 255.
constexpr int32_t kWindowColor = D3DColorARGB(180, 67, 68, 72);
constexpr int32_t kCandidateColor = D3DColorARGB(255, 255, 255, 255);
constexpr int32_t kCompositionColor = D3DColorARGB(255, 215, 188, 4);
constexpr const char* kFont = "宋体";
constexpr int16_t kFontSize = 12;
// Conversion-mode bits of the shape (full width) and symbol modes.
constexpr int32_t kFullShape = 0x0008;
constexpr int32_t kSymbol = 0x0400;
// The input method hands out at most this many bytes of a string.
constexpr size_t kStringBuffer = 260;

// The bytes before the first zero byte, at most one buffer long.
std::string UpToZero(const std::string& bytes) {
    // The string is cut to the buffer length first, so a string with no zero byte still stops at
    // 260 bytes; "ab\0cd" gives "ab".
    const std::string s = bytes.substr(0, kStringBuffer);
    return s.substr(0, s.find('\0'));
}

}  // namespace

// The candidate list starts with one empty entry, and OnWM_IME_COMPOSITION redraws only while the
// list has exactly one entry.
UI_clsIME::UI_clsIME() : candidateList_(1) {}

UI_clsIME::~UI_clsIME() = default;

// Each query of a hidden window also clears ImeState and CompositionText through DisableIME.
bool UI_clsIME::GetVisible() {
    if (!visible_) DisableIME();
    return visible_;
}

void UI_clsIME::SetLeft(float value) {
    // The position is compared after rounding halves to even, so 10.5 gives 10; if Left is already
    // 10, the composition window is not moved.
    const int32_t v = num::CLng(value);
    if (v == left_) return;
    left_ = v;
    PlaceCompositionWindow(left_, top_);
}

void UI_clsIME::SetTop(float value) {
    const int32_t v = num::CLng(value);
    if (v == top_) return;
    top_ = v;
    PlaceCompositionWindow(left_, top_);
}

void UI_clsIME::SetWidth(int32_t value) {
    if (value == width_) return;
    width_ = value;
    // The quad takes the stored width here; ImeTextToTexture later rebuilds it at the text width
    // instead.
    BuildWindowVertices(width_);
}

void UI_clsIME::SetHeight(int32_t value) {
    if (value == height_) return;
    height_ = value;
    // The quad is rebuilt at the current width_ so that only the new height changes it.
    BuildWindowVertices(width_);
}

void UI_clsIME::BuildWindowVertices(int32_t width) {
    SetQuadVertices(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width),
                    static_cast<float>(height_), kWindowColor, kWindowColor, kWindowColor, kWindowColor,
                    windowVertices_, 1, 1);
}

void UI_clsIME::Create(float left, float top, float width, float height) {
    // The window is marked visible at once; the next DrawIME hides it again if there is no
    // composition.
    visible_ = true;
    left_ = num::CLng(left);
    top_ = num::CLng(top);
    width_ = num::CLng(width);
    height_ = num::CLng(height);
    BuildWindowVertices(width_);
}

void UI_clsIME::PlaceCompositionWindow(int32_t x, int32_t y) {
    // The composition window is placed on UIhWnd, not on the handle passed to the message
    // handlers.
    platform::InputMethod::Current().SetCompositionWindow(UIhWnd, x, y);
}

void UI_clsIME::DrawIME() {
    // A lone "|" is what an empty composition becomes once OnWM_IME_COMPOSITION appends its caret
    // marker, so it counts as no composition.
    if (CompositionText != "|" && !CompositionText.empty()) {
        visible_ = true;
        ImeTextToTexture();
    } else {
        visible_ = false;
    }
}

void UI_clsIME::ImeTextToTexture() {
    // The widest line is taken over all non-empty candidates and the composition, and it sizes
    // both the bitmap and the quad.
    textWidthMax_ = 0;
    for (const std::string& s : candidateList_)
        if (!s.empty()) textWidthMax_ = std::max(textWidthMax_, GetTextWidth(s, kFont, kFontSize));
    if (!CompositionText.empty()) textWidthMax_ = std::max(textWidthMax_, GetTextWidth(CompositionText, kFont, kFontSize));

    // The bitmap is 12 pixels wider than the widest line, and its height is at least 1 so that a
    // zero height still allocates; if allocation fails, the old texture and quad stay as they
    // were.
    engine::FiBitmap image(FreeImage_Allocate(textWidthMax_ + 12, std::max(height_, 1), 32));
    if (!image) return;
    auto paste = [&](const std::string& s, int32_t colour, int32_t y) {
        engine::FiBitmap line = TextToDib(s, kFont, kFontSize, colour);
        if (line) FreeImage_Paste(image.Get(), line.Get(), 0, y, 1000);
    };
    for (size_t i = 0; i < candidateList_.size(); ++i)
        if (!candidateList_[i].empty()) paste(candidateList_[i], kCandidateColor, static_cast<int32_t>(20 * i));
    // The composition line always sits at y 198, below the candidate rows.
    paste(CompositionText, kCompositionColor, 198);

    // The old texture's memory is counted off before the new texture replaces it.
    if (UIState.LogOn) SubTextureMemory(imeTexture_);
    int32_t w = 0, h = 0;
    imeTexture_ = DibToTexture(image.Get(), w, h);
    // width_ takes the texture's width, while the quad is built only 6 pixels wider than the text.
    width_ = w;
    BuildWindowVertices(textWidthMax_ + 6);
}

void UI_clsIME::DisableIME() {
    platform::InputMethod& ime = platform::InputMethod::Current();
    // At most one round through the layouts: every layout may be an input method.
    for (int32_t n = ime.LayoutCount(); n > 0 && ime.ActiveLayoutIsInputMethod(); --n) ime.ActivateNextLayout();
    ImeState = false;
    CompositionText.clear();
}

void UI_clsIME::NextIME() {
    // Nothing happens while ImeState is false.
    if (ImeState) platform::InputMethod::Current().ActivateNextLayout();
}

void UI_clsIME::SharpIME(int32_t hwnd) { platform::InputMethod::Current().SimulateHotKey(hwnd, 17); }
void UI_clsIME::SymbolIME(int32_t hwnd) { platform::InputMethod::Current().SimulateHotKey(hwnd, 18); }

void UI_clsIME::ReadConversionStatus(int32_t hwnd) {
    // Both flags are cleared first, so a failed status query leaves them false.
    SharpFlag = SymbolFlag = false;
    int32_t conversion = 0, sentence = 0;
    if (!platform::InputMethod::Current().ConversionStatus(hwnd, conversion, sentence)) return;
    SharpFlag = (conversion & kFullShape) != 0;
    SymbolFlag = (conversion & kSymbol) != 0;
}

bool UI_clsIME::OnWM_INPUTLANGCHANGEREQUEST() {
    ImeState = false;
    // The message is not marked as handled.
    return false;
}

bool UI_clsIME::OnWM_INPUTLANGCHANGE(int32_t hwnd) {
    if (platform::InputMethod::Current().ActiveLayoutIsInputMethod()) ReadConversionStatus(hwnd);
    // A layout change drops the page and the composition and hides the window.
    candidateList_.assign(1, std::string());
    CompositionText.clear();
    visible_ = false;
    return false;
}

bool UI_clsIME::OnWM_IME_NOTIFY(int32_t hwnd, int32_t wParam) {
    // Any std::exception from a handler is turned into a false return instead of leaving the
    // message handler.
    try {
        switch (wParam) {
            case 3:
            case 5:
                GetCandidateString(hwnd);
                DrawIME();
                break;
            case 4:
                candidateList_.assign(1, std::string());
                CompositionText.clear();
                visible_ = false;
                break;
            case 6: ReadConversionStatus(hwnd); break;
            default: break;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool UI_clsIME::OnWM_IME_COMPOSITION(int32_t hwnd, int32_t lParam) {
    platform::InputMethod& ime = platform::InputMethod::Current();
    // Bit 8 of lParam refreshes the composition string, with "|" appended; bit 2048 refreshes the
    // result string. Both are converted from GBK to UTF-8.
    if (lParam & 8) CompositionText = platform::GbkToUtf8(UpToZero(ime.CompositionBytes(hwnd, 8))) + "|";
    if (lParam & 2048) ResultText = platform::GbkToUtf8(UpToZero(ime.CompositionBytes(hwnd, 2048)));
    // Redrawing happens only while no page of two or more candidates is held; otherwise
    // notifications 3 and 5 redraw.
    if (candidateList_.size() == 1) DrawIME();
    return true;
}

int32_t UI_clsIME::GetCandidateString(int32_t hwnd) {
    // The list is reset to the single empty entry, so any early return leaves no candidates.
    candidateList_.assign(1, std::string());
    const std::vector<uint8_t> buffer = platform::InputMethod::Current().CandidateList(hwnd);
    const size_t size = buffer.size();
    // The page size is byte 20 of the list and the page start is byte 16, each read as a single
    // byte; a buffer of 20 bytes or fewer counts as an empty page.
    const size_t pageSize = size > 20 ? buffer[20] : 0;
    if (pageSize < 1) {
        visible_ = false;
        return 0;
    }
    const size_t pageStart = size > 16 ? buffer[16] : 0;
    candidateList_.assign(pageSize, std::string());
    for (size_t i = 0; i < pageSize; ++i) {
        // The offset table starts at byte 24 with one 4-byte field per candidate, and only its low
        // two bytes are read, low byte first. With page start 0 and i = 2, the field is at 32;
        // bytes 64, 0 give offset 64.
        const size_t field = 24 + 4 * (pageStart + i);
        if (field + 4 > size) break;
        const size_t offset = buffer[field] + 256u * buffer[field + 1];
        // An offset outside the list ends it: nothing is read beyond the buffer.
        if (offset >= size) break;
        size_t end = offset;
        while (end < size && buffer[end] != 0) ++end;
        const std::string bytes(buffer.begin() + static_cast<std::ptrdiff_t>(offset),
                                buffer.begin() + static_cast<std::ptrdiff_t>(end));
        // A candidate of one byte or less is treated as empty, and an empty candidate ends the
        // page; later entries keep "".
        const std::string candidate = bytes.size() > 1 ? platform::GbkToUtf8(bytes) : std::string();
        if (candidate.empty()) break;
        // Entries are numbered from 1 within the page: i = 0 gives "1.".
        candidateList_[i] = std::to_string(i + 1) + "." + candidate;
    }
    return 0;
}

void UI_clsIME::ClearList() {
    CompositionText.clear();
    // The texture's memory is counted off before the reference is dropped.
    if (UIState.LogOn) SubTextureMemory(imeTexture_);
    imeTexture_.reset();
}
