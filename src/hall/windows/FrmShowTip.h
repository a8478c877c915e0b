// The modal tip window. For now only its unloading at shutdown.
#pragma once

class FrmShowTipForm {
public:
    void Unload() { Loaded = false; }
    bool Loaded = false;
};

extern FrmShowTipForm FrmShowTip;
