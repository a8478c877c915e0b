#include "hall/login/frmRegist.h"

frmRegistForm frmRegist;
std::string strFilterWords;

// The word filter is read with the registration window's field rules.
void frmRegistForm::ReadFuckWords() {}
