// Text object: measures texts and shows a set of single-line texts ("runs") at
// fixed places.
//
// A control describes its runs as text keys (MakeTextKey: text, font name,
// size, colour, style, left, top, right, bottom joined by the character 0),
// hands the whole list to DrawText whenever a run may have changed, and calls
// Render every frame. A run is rendered into a texture only when its text or
// look changed; a run that only moved keeps its texture.
//
// Sections: records | UI_clsFont
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/D3D8.h"

// ---- records ---------------------------------------------------------------------------

// One run as the object keeps it.
struct TextRun {
    std::string Text;
    std::string FontName;
    int16_t Size = 0;    // 99 or more: kept in the list, never rendered or placed
    int32_t Color = 0;   // ARGB
    uint8_t Style = 0;   // 1 bold, 2 italic, 4 underline; any non-zero style centres the run
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

    bool operator==(const TextRun&) const = default;
};

// The drawn form of one run.
struct RunTexture {
    TexturePtr Texture;
    int32_t X = 0, Y = 0;           // where it is drawn
    int32_t Width = 0, Height = 0;  // size of the rendered text
};

// ---- UI_clsFont ---------------------------------------------------------------------------

class UI_clsFont {
public:
    UI_clsFont();
    ~UI_clsFont();
    UI_clsFont(const UI_clsFont&) = delete;
    UI_clsFont& operator=(const UI_clsFont&) = delete;

    // Width and height of a text in a font; bold and italic have no effect,
    // underline changes the height. A width above 32767 raises overflow.
    int16_t Compute_X(std::string_view strText, std::string_view strName, int16_t iSize, int16_t bBold,
                      int16_t bItalic, int16_t bUnderline, int16_t IsRim);
    int16_t Compute_Y(std::string_view strText, std::string_view strName, int16_t iSize, int16_t bBold,
                      int16_t bItalic, int16_t bUnderline, int16_t IsRim);

    // Takes the list of text keys (empty keys and keys with an empty text are
    // skipped). A key whose field count is no positive multiple of 9, or a list
    // without runs, clears the object. bUpDate -1 renders only runs whose text
    // or look changed and moves those whose box changed; 0 renders nothing and
    // moves nothing; any other value does nothing for any run. A non-numeric
    // field raises type mismatch (13) with the object unchanged.
    void DrawText(const std::vector<std::string>& strText, int16_t bUpDate, int16_t IsRim, int16_t IsLat);

    // Draws every run that has a texture, tinted white with the given alpha.
    void Render(int16_t Alpha);

    // Releases the textures and forgets the runs; the next DrawText renders afresh.
    void Delete();

    // Runs and their textures, element 0 unused.
    const std::vector<TextRun>& Runs() const { return runs_; }
    const std::vector<RunTexture>& RunTextures() const { return runTextures_; }

private:
    void Clear();
    void ReleaseTexture(RunTexture& entry);

    std::vector<TextRun> runs_;
    std::vector<RunTexture> runTextures_;
};
