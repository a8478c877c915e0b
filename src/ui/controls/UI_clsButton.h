// Skinned button. For now only the members the frame loop touches.
#pragma once

#include <string>

class UI_clsButton {
public:
    bool Visible = true;
    bool Enabled = true;
    std::string Tag;
};
