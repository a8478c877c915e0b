// Skinned combo box. For now only the members the frame loop touches.
#pragma once

#include <string>

class UI_clsComboBox {
public:
    std::string text;
    std::string Tag;
};
