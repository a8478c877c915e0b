// Pop-up menu. For now only its visibility.
#pragma once

class UI_clsMenu {
public:
    bool Visible = false;
};
