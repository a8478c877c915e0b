#include "app/Mod_ControlRender.h"

void ControlRender(int32_t&, int32_t&, bool&, bool&) {}
