// Hall windows and controls placed by hand for tests of the window manager
// and the main window's input.
#pragma once

#include <memory>

#include "hall/windows/Mod_Form.h"

namespace window_scene {

// A shown window appended to the table at that place; with a picture, the
// picture is its background. Returns its index.
inline int16_t AddWindow(int32_t left, int32_t top, int32_t width, int32_t height, TexturePtr picture = nullptr) {
    CreateFormInfo({}, 0);
    UI_clsForm& f = *FormTable[static_cast<size_t>(FormCount)].Form;
    if (picture) f.LoadPicFormTexture(std::move(picture), width, height, 0, 0);
    f.Left(left);
    f.Top(top);
    f.Width(width);
    f.Height(height);
    f.Visible(true);
    return FormCount;
}

// A shown (and, where the class has the switch, enabled) control appended to an array.
template <typename C>
C& AddControl(ControlArray<C>& controls, float left, float top, float width, float height) {
    controls.push_back(std::make_shared<C>());
    C& c = *controls.back();
    c.Left(left);
    c.Top(top);
    c.Width(width);
    c.Height(height);
    if constexpr (requires { c.Visible(true); })
        c.Visible(true);
    else
        c.Visible = true;
    if constexpr (requires { c.Enabled(true); }) c.Enabled(true);
    return c;
}

}  // namespace window_scene
