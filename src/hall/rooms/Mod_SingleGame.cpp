#include "hall/rooms/Mod_SingleGame.h"

platform::UdpSocketControl WinsockGoldS;
