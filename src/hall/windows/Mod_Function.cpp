#include "hall/windows/Mod_Function.h"

// The exit question window is built with the hall's windows; until then
// there is nothing to show.
void ShowExitQuery(std::string_view) {}
