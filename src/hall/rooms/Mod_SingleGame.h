// The local game link with running game clients. For now its UDP socket.
#pragma once

#include "platform/UdpSocket.h"

// The main window's UDP socket for the game clients.
extern platform::UdpSocketControl WinsockGoldS;
