// Tooltip panel. For now only the members the frame loop touches.
#pragma once

#include <string>

class UI_clsToolTip {
public:
    std::string text;
    bool Visible = false;
    void Render() {}
};

// The shared tooltip, emptied and hidden at every hall frame.
extern UI_clsToolTip objToolTip;
