// Connection watches and keep-alive. For now they do nothing: the hall and
// registration connections start with the login window's buttons.
#pragma once

// Login mode: the registration connection's watch and the keep-alive.
void LoginModeConnectionWatch();
// Hall mode (100-ms duties): the hall connection's watch, reconnection and keep-alive.
void HallConnectionWatch();
