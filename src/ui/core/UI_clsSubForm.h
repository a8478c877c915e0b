// Stand-alone panel: one texture drawn at a position, taken from a ready
// texture, from the first frame of an engine picture, or from a skin panel of
// the Others kind composed to a given size. It has no hit test.
#pragma once

#include <cstdint>
#include <string>

#include "engine/D3D8.h"
#include "engine/FiBitmap.h"

class UI_clsSubForm {
public:
    // ---- state ----
    bool Visible = false;  // drawn only while set
    bool IsBlend = false;  // stored only
    int32_t Left = 0, Top = 0;
    int32_t Width = 0, Height = 0;  // drawn size, also the source rectangle's size
    std::string SkinName;           // skin of a panel made by CreateFromSkin
    std::string SubFormName;        // its Others style
    std::string ResID;              // stored only

    // The composed bitmap of a skin panel, kept after its upload (null when none).
    FIBITMAP* SubFormDIB() const { return subFormDib_.Get(); }
    const TexturePtr& Texture() const { return texture_; }

    // ---- how it is built ----

    // Keeps a reference to the texture.
    void CreateFromTexture(TexturePtr texture, int32_t Width, int32_t Height);
    // The first frame of an engine picture; Width and Height keep their values.
    void CreateFromJE(int16_t ResType, int32_t ResID);
    // An Others style composed to Width x Height (three-piece styles: Width wide,
    // as high as piece 0); Width and Height become the bitmap's size. An empty
    // style name drops the texture; names that match nothing change nothing
    // but the stored names.
    void CreateFromSkin(const std::string& SkinName, const std::string& SubFormName, int32_t Width, int32_t Height);

    // ---- how it looks ----

    void Render();

private:
    engine::FiBitmap subFormDib_;
    TexturePtr texture_;
};
