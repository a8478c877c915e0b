/*
 * Keeps text runs parsed from NUL-separated keys, with a texture list beside them; both start at
 * index 1, and element 0 is a placeholder. DrawText parses every key into a fresh list first. It
 * then resizes both lists to the new count and compares each new run with the stored one at the
 * same index. Depending on the result, it re-renders the texture, only updates its place, or
 * leaves the entry alone. Render draws each texture entry at its stored place. Clear puts both
 * lists back to a single empty element; Delete, the destructor and bad input all lead to it.
 */
#include "ui/core/UI_clsFont.h"

#include <algorithm>
#include <limits>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modFuns.h"

namespace {

// Runs at this size or above are stored and compared, but they never get a texture or a place.
constexpr int16_t kNeverDrawnSize = 99;
constexpr int32_t kRunRimColour = 1;

// None: no decision has been made yet. Unchanged: the entry is skipped. Moved: only the place is
// updated. Changed: the text is rendered again.
enum class RunAction { None, Unchanged, Moved, Changed };

int32_t CheckedLong(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw RuntimeError(kErrOverflow);
    return static_cast<int32_t>(v);
}

int16_t CheckedInt(int32_t v) {
    if (v < -32768 || v > 32767) throw RuntimeError(kErrOverflow);
    return static_cast<int16_t>(v);
}

// -1 stands for true here, matching how the Compute_X flags are tested against 0.
int16_t Flag(bool on) { return on ? -1 : 0; }

}  // namespace

UI_clsFont::UI_clsFont() : runs_(1), runTextures_(1) {}

UI_clsFont::~UI_clsFont() { Delete(); }

int16_t UI_clsFont::Compute_X(std::string_view strText, std::string_view strName, int16_t iSize, int16_t bBold,
                              int16_t bItalic, int16_t bUnderline, int16_t IsRim) {
    return CheckedInt(GetTextWidth(strText, strName, iSize, bBold != 0, bItalic != 0, bUnderline != 0, IsRim != 0));
}

int16_t UI_clsFont::Compute_Y(std::string_view strText, std::string_view strName, int16_t iSize, int16_t bBold,
                              int16_t bItalic, int16_t bUnderline, int16_t IsRim) {
    return CheckedInt(GetTextHeight(strText, strName, iSize, bBold != 0, bItalic != 0, bUnderline != 0, IsRim != 0));
}

void UI_clsFont::DrawText(const std::vector<std::string>& strText, int16_t bUpDate, int16_t IsRim, int16_t IsLat) {
    // 1. Parse every key into a new run; nothing of the object changes yet.
    std::vector<TextRun> fresh;
    for (const std::string& key : strText) {
        if (key.empty()) continue;
        // The separator is a one-character view of NUL, because the literal "\0" alone would make
        // an empty view. Field groups after the first nine are not read.
        const std::vector<std::string> f = text::Split(key, std::string_view("\0", 1));
        // One malformed key clears everything, even when the keys before it were good.
        if (f.size() % 9 != 0) {
            Clear();
            return;
        }
        if (f[0].empty()) continue;
        TextRun r;
        r.Text = f[0];
        r.FontName = f[1];
        r.Size = num::CInt(std::string_view(f[2]));
        r.Color = num::CLng(std::string_view(f[3]));
        r.Style = num::CByte(num::CDbl(f[4]));
        r.Left = num::CLng(std::string_view(f[5]));
        r.Top = num::CLng(std::string_view(f[6]));
        r.Right = num::CLng(std::string_view(f[7]));
        r.Bottom = num::CLng(std::string_view(f[8]));
        if (r.Style != 0) {
            const int16_t w = Compute_X(r.Text, r.FontName, r.Size, Flag(r.Style & 1), Flag(r.Style & 2),
                                        Flag(r.Style & 4), 0);
            // The run is centred in its box using a width measured with the style bits. For
            // example, Left 10, Right 110 and width 40 give 10 + (100 - 40) / 2 = 40. The sum is
            // done in 64 bits so that only the result itself can overflow.
            r.Left = CheckedLong(r.Left + (static_cast<int64_t>(r.Right) - r.Left - w) / 2);
        }
        fresh.push_back(std::move(r));
    }
    // 2. No runs: nothing to show.
    if (fresh.empty()) {
        Clear();
        return;
    }
    // 3. One entry per new run; the stored runs stay for the comparison.
    const size_t j = fresh.size();
    // Runs already at indices 1..j are kept so they can be compared. New slots hold an empty text,
    // and since parsed runs never have an empty text, these always count as Changed.
    runs_.resize(j + 1);
    // Textures past the new count are released before the list shrinks, so their memory is
    // accounted for.
    for (size_t i = j + 1; i < runTextures_.size(); ++i) ReleaseTexture(runTextures_[i]);
    runTextures_.resize(j + 1);

    // 4.-5. Render what changed, move what moved.
    RunAction action = RunAction::None;
    for (size_t i = 1; i <= j; ++i) {
        const TextRun& now = fresh[i - 1];
        TextRun& stored = runs_[i];
        if (bUpDate == -1) {
            // The look leaves out the box, so a run whose look is equal but whose box differs
            // counts as Moved.
            const bool sameLook = now.Text == stored.Text && now.FontName == stored.FontName &&
                                  now.Size == stored.Size && now.Color == stored.Color && now.Style == stored.Style;
            if (!sameLook)
                action = RunAction::Changed;
            else
                action = now == stored ? RunAction::Unchanged : RunAction::Moved;
        } else if (bUpDate == 0) {
            action = RunAction::Unchanged;
        }  // any other value repeats the previous run's action (none for the first)

        if (action == RunAction::None || action == RunAction::Unchanged) continue;
        // The stored run is updated before the size check, so an undrawable run is still compared
        // correctly next time.
        stored = now;
        RunTexture& entry = runTextures_[i];
        if (stored.Size >= kNeverDrawnSize) {
            // A run that became undrawable must not go on showing its old text.
            if (action == RunAction::Changed) ReleaseTexture(entry);
            continue;
        }
        if (action == RunAction::Changed) {
            // The new texture is made before the old one is released.
            TexturePtr texture = TextToTexture(stored.Text, stored.FontName, stored.Size, stored.Color, entry.Width,
                                               entry.Height, false, false, false, IsRim != 0, IsLat != 0,
                                               kRunRimColour);
            ReleaseTexture(entry);
            entry.Texture = std::move(texture);
        }
        // The place is set for both Moved and Changed runs.
        entry.X = stored.Left;
        entry.Y = stored.Top;
    }
}

void UI_clsFont::Render(int16_t Alpha) {
    // Only runs that have a texture entry are drawn.
    const size_t n = std::min(runs_.size(), runTextures_.size());
    const int32_t tint = D3DColorARGB(Alpha, 255, 255, 255);
    // Starts at 1 because element 0 is never a run.
    for (size_t i = 1; i < n; ++i) {
        const RunTexture& e = runTextures_[i];
        DrawSprite(e.Texture, 0, 0, static_cast<float>(e.Width), static_cast<float>(e.Height),
                   static_cast<float>(e.X), static_cast<float>(e.Y), 1, 1, 0, tint, 0);
    }
}

void UI_clsFont::Delete() { Clear(); }

void UI_clsFont::Clear() {
    runs_.assign(1, TextRun{});
    for (RunTexture& e : runTextures_) ReleaseTexture(e);
    runTextures_.assign(1, RunTexture{});
}

void UI_clsFont::ReleaseTexture(RunTexture& entry) {
    // Texture memory is deducted only while logging is on; the texture is dropped either way.
    if (UIState.LogOn) SubTextureMemory(entry.Texture);
    entry.Texture.reset();
}
