#include "app/Mod_ConnWatch.h"

void LoginModeConnectionWatch() {}
void HallConnectionWatch() {}
