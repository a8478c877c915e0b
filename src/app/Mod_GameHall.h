// Building the hall's skinned windows, once per run, when the login button is
// first pressed.
#pragma once

// Builds the hall and its pop-up windows from the layout document, hidden and
// in their starting state, shows the four border strips, picks the starting
// background and loads the hall map. True when the windows exist (built now or
// by an earlier call, which then changes nothing); false when a window the
// layout must provide is missing, after telling the user.
bool CreateHallForms();
