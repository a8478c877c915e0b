// Speech bubble: a talk text cut into text runs, animated emoticons ("/key")
// and coloured channel headers (Chr(30) header Chr(31)), wrapped into rows
// whose pieces share their bottom edge, on a stretched panel with a pointer
// pasted at its bottom centre. The bubble hides itself a number of whole
// seconds after each talk. It has no hit test.
//
// The emoticons all bubbles can show live in the toolkit-wide SpeakFaceTable
// (element 0 spare), filled by the static loaders below.
//
// Sections: records | UI_clsSpeak: state | talking | how it looks | how it is
//           built | emoticon table loaders
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"

// ---- records ----------------------------------------------------------------------------

// One laid-out piece of a talk.
struct SpeakRun {
    std::string Text;         // empty for an emoticon
    int16_t Face = 0;         // 0 a text run; n > 0 the SpeakFaceTable entry n
    int16_t Row = 0;          // from 1
    int16_t RowHeight = 0;
    int16_t Frame = 0;        // current frame of an emoticon
    int32_t X = 0, Y = 0;     // scene pixels
    int32_t Width = 0, Height = 0;
    int32_t Color = 0;        // text runs; 0 for an emoticon
    TexturePtr Texture;       // owned for a text run, the table's sheet for an emoticon
};

// ---- UI_clsSpeak ------------------------------------------------------------------------------

class UI_clsSpeak {
public:
    UI_clsSpeak() = default;
    ~UI_clsSpeak();
    UI_clsSpeak(const UI_clsSpeak&) = delete;
    UI_clsSpeak& operator=(const UI_clsSpeak&) = delete;

    // ---- state ----

    // Moving the bubble moves every laid-out run by the same difference.
    int16_t Left() const { return left_; }
    void Left(int16_t value);
    int16_t Top() const { return top_; }
    void Top(int16_t value);
    // The wrapping width; setting it sets Width to round(value - 12).
    int16_t OriginalWidth() const;
    void OriginalWidth(float value);
    // Stored for callers.
    int16_t OriginalHeight() const;
    void OriginalHeight(float value) { originalHeight_ = value; }
    // The bubble's size, computed by Talk (overflow beyond 16 bits).
    int16_t Width() const;
    int16_t Height() const;
    void Height(int32_t value) { height_ = value; }

    int32_t color = 0;     // colour of plain text runs
    bool Visible = false;  // set by Talk, cleared when the time has run out
    int32_t id = 0;        // the caller's; 0 when the bubble hides itself

    // ---- talking ----

    // Shows strText (CR and LF removed) for the disappear time. A talk naming
    // an emoticon whose sheet has no frames logs one line and shows nothing.
    void Talk(const std::string& strText);

    // ---- how it looks ----

    // Draws the bubble and its runs, steps the emoticon frames and counts the
    // seconds down; with bLostDevice it only steps and counts.
    void Render(bool bLostDevice);

    // ---- how it is built ----

    // The bubble picture from an image file (red as the transparent colour);
    // such a bubble has no panel or pointer bitmap, so talks keep this picture.
    void Create(const std::string& path, int16_t iDisappearTime);
    // Panel and pointer bitmaps stay the caller's and must outlive the bubble's talks.
    void CreateEx(FIBITMAP* panDib, FIBITMAP* vDib, int16_t iDisappearTime);
    // Releases the run textures and the bubble texture; the table stays.
    void Delete();

    // ---- emoticon table loaders ----

    // Appends one entry per emoticon of a description file, its sheet loaded
    // from strGamePath followed by "facepath" (blue as the transparent colour).
    static void LoadKeyWord(const std::string& path, const std::string& strGamePath);
    // The same file with sheets from the resource textures ("facepath" their
    // index), read only while the table is empty.
    static void LoadKeyWordRes(const std::string& path);
    // Appends an entry with a sheet from an image file. The entry stays, without
    // a sheet, when the file cannot be loaded (which is raised).
    static void LoadSprite(const std::string& strKeyFace, const std::string& path, int16_t iSpriteWidth,
                           int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                           int16_t iSpeed, int32_t lngColorKey);
    // Entries without a key (never matched by a talk) from image-file bytes or a ready texture.
    static void LoadSpriteFromMemory(const std::vector<uint8_t>& TexArr, int16_t iSpriteWidth, int16_t iSpriteHeight,
                                     int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed,
                                     int32_t lngColorKey);
    static void LoadSpriteTexture(const TexturePtr& texture, int16_t iSpriteWidth, int16_t iSpriteHeight,
                                  int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed,
                                  int32_t lngColorKey);

    // ---- read-only views ----

    const std::vector<SpeakRun>& Runs() const { return runs_; }
    const TexturePtr& BubbleTexture() const { return bubble_; }
    int16_t SecondsLeft() const { return secondsLeft_; }

private:
    class Layout;

    void ReleaseRuns();
    void ReplaceBubble(TexturePtr texture);
    void SplitRuns(const std::string& text);
    void AddTextRun(const std::string& text, int32_t colour);
    void LayoutRuns();
    void ComposeBubble();
    void BuildRunTextures();

    std::vector<SpeakRun> runs_;
    int16_t left_ = 0, top_ = 0;
    float originalWidth_ = 0, originalHeight_ = 0;
    int32_t width_ = 0, height_ = 0;
    std::string fontName_;
    int16_t fontSize_ = 0;
    FIBITMAP* panel_ = nullptr;  // the caller's
    FIBITMAP* tail_ = nullptr;   // the caller's
    TexturePtr bubble_;
    int16_t disappearTime_ = 0;
    int16_t secondsLeft_ = 0;
    int64_t lastTick_ = 0;
};
