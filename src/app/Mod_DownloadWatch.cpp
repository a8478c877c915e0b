#include "app/Mod_DownloadWatch.h"

void CheckLoadDown() {}
