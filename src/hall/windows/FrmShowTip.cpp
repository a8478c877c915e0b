#include "hall/windows/FrmShowTip.h"

FrmShowTipForm FrmShowTip;
