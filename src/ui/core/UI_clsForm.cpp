#include "ui/core/UI_clsForm.h"

void UI_clsForm::RenderToFormEx(FIBITMAP* bitmap, int32_t, int32_t, bool) {
    if (bitmap) ++PastedCount;
}

void UI_clsForm::LoadPicFormTexture(TexturePtr texture, int32_t width, int32_t height, int32_t, int32_t) {
    PicTexture = std::move(texture);
    PicWidth = width;
    PicHeight = height;
}
