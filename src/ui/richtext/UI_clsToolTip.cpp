#include "ui/richtext/UI_clsToolTip.h"

UI_clsToolTip objToolTip;
