// Small pictures, still or animated, that tooltip texts show inline with
// "<img:ResID,ResType,X,Y>". One table for the whole toolkit, keyed by the two
// numbers whoever registers a picture chooses; every panel reads it.
//
// An animated picture holds its frames in rows of Width / SpriteWidth frames,
// left to right, top to bottom. Its frame counter belongs to the entry, so
// every place that shows the picture shows the same frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/D3D8.h"

struct TipImageInfo {
    int32_t ResID = 0;
    int32_t ResType = 0;
    int32_t Width = 0;   // the whole picture, all frames
    int32_t Height = 0;  // also the line advance after a picture line
    TexturePtr Texture;  // shared with whoever registered it
    int32_t FrameNum = 0;  // 0: still picture
    int16_t Speed = 0;     // milliseconds per frame
    int32_t SpriteWidth = 0;  // one frame; a still picture's Width
    int32_t SpriteHeight = 0;
    int32_t CurFrame = 0;  // from 0
    int64_t LastTick = 0;  // clock reading of the last frame step
};

// From element 1; element 0 is never used. Keys are unique.
extern std::vector<TipImageInfo> TipImageTable;

// Appends an entry unless (ResID, ResType) is registered already: the first
// registration wins. A still picture (FrameNum 0) gets SpriteWidth = Width.
// A speed beyond 16 bits raises overflow.
void AddTipImage(TexturePtr texture, int32_t ResID, int32_t ResType, int32_t Width, int32_t Height,
                 int32_t SpriteWidth, int32_t SpriteHeight, int32_t FrameNum, int32_t speed);

// The index of the first entry with these numbers, 0 when none.
int32_t FindTipImage(double resId, double resType);

// Draws entry index at (x, y): a still picture whole, an animated one its
// current frame, stepping to the next frame once Speed milliseconds have
// passed since the last step. An index the table does not hold, and an
// animation whose frame grid is empty (SpriteWidth below 1 or wider than the
// picture), draw nothing.
void DrawTipImage(int32_t index, float x, float y);

// Has the toolkit root empty the table when it takes over the device and when
// it unloads (called once at start-up).
void InstallTipImageTable();
