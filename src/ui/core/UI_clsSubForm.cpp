/*
 * Holds one panel texture and draws it at Left, Top while Visible. Each Create call replaces the
 * texture and the stored skin names; only CreateFromSkin keeps a composed bitmap, which it uploads
 * to the texture.
 */
#include "ui/core/UI_clsSubForm.h"

#include "base/RuntimeError.h"
#include "base/mod_RAzozodOz.h"
#include "ui/core/UI_modCompose.h"
#include "ui/core/UI_modFreeType.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modSkin.h"

void UI_clsSubForm::CreateFromTexture(TexturePtr texture, int32_t width, int32_t height) {
    texture_ = std::move(texture);
    Width = width;
    Height = height;
    SkinName.clear();
    SubFormName.clear();
}

void UI_clsSubForm::CreateFromJE(int16_t ResType, int32_t resID) {
    EnginePicture picture = GetPicture(ResType, resID);
    texture_ = At(picture.Textures, 0);
    SkinName.clear();
    SubFormName.clear();
}

void UI_clsSubForm::CreateFromSkin(const std::string& skinName, const std::string& subFormName, int32_t width,
                                   int32_t height) {
    if (const SkinStyle* style = FindSkinStyle(skinName, SkinKind::Others, subFormName)) {
        subFormDib_.Reset();
        // A style with piece 3 (the left edge) takes the nine-piece composer at width x height;
        // otherwise it becomes a three-piece bar, which ignores height.
        subFormDib_ = style->Piece[3] ? ComposeNineSlice(*style, width, height) : ComposeThreeSlice(*style, width);
        texture_ = DibToTexture(subFormDib_.Get(), Width, Height);
    }
    // Runs after the composing, so an empty style name leaves no texture even when a style
    // matched.
    if (subFormName.empty()) texture_.reset();
    SkinName = skinName;
    SubFormName = subFormName;
}

void UI_clsSubForm::Render() {
    if (!Visible) return;
    DrawSprite(texture_, 0, 0, static_cast<float>(Width), static_cast<float>(Height), static_cast<float>(Left),
               static_cast<float>(Top), 1, 1, 0, -1, 0);
}
