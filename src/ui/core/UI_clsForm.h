// Skinned window of a hall window-table entry.
//
// For now only the members the frame loop touches; drawing, hit testing and
// dragging come with the skinned window itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/D3D8.h"

struct FIBITMAP;

class UI_clsForm {
public:
    bool Visible = false;
    bool canmove = true;
    bool Active = false;
    bool bMouseDownInForm = false;
    std::string Tag;
    float Left = 0, Top = 0, Width = 0, Height = 0;

    // Pastes a bitmap into the pending background (kept until the next drawing).
    void RenderToFormEx(FIBITMAP* bitmap, int32_t left, int32_t top, bool blend);
    // Makes a ready texture the window's picture.
    void LoadPicFormTexture(TexturePtr texture, int32_t width, int32_t height, int32_t offsetX, int32_t offsetY);

    TexturePtr PicTexture;
    int32_t PicWidth = 0, PicHeight = 0;
    int32_t PastedCount = 0;
};
