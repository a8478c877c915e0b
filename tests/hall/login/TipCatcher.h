// Reads and closes the modal tip window as it appears, so a test can run the
// handlers that show it and then look at the texts shown.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

#include "hall/windows/FrmShowTip.h"

class TipCatcher {
public:
    TipCatcher() {
        source_ = g_timeout_add(5, [](gpointer self) -> gboolean {
            auto* c = static_cast<TipCatcher*>(self);
            if (FrmShowTip.Loaded() && FrmShowTip.Form().Visible()) {
                c->tips.push_back(FrmShowTip.Lbl_tip->Caption());
                FrmShowTip.Form().Hide();
            }
            return G_SOURCE_CONTINUE;
        }, this);
    }
    ~TipCatcher() { g_source_remove(source_); }
    TipCatcher(const TipCatcher&) = delete;
    TipCatcher& operator=(const TipCatcher&) = delete;

    std::vector<std::string> tips;

private:
    guint source_ = 0;
};
