// Fills the hall windows' hook table with the session's services: the
// message box's button, the user record's token and game, emptying the
// record and leaving the hall.
#pragma once

void InstallSessionHooks();
