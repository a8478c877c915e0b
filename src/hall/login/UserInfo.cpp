#include "hall/login/UserInfo.h"

UserInfo myinfo;
