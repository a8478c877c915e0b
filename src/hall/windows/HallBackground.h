// The hall window's background picture and its timed change.
//
// The backgrounds are the engine pictures of kind 2 with the ids 2, 3 and 4.
// The hall window's Tag holds the committed id; the Tag of its animation slot
// 0 the previewed one. The skin window's combo box 1 holds the chosen interval
// as its text and the start of the running interval (the clock as decimal
// text) as its Tag; an empty Tag means the timed change is off.
#pragma once

#include <cstdint>
#include <string>

// The combo box text as last applied ("" at start).
extern std::string strPiFuInterval;

// Pastes background n's raw pixels into the hall window (alpha-blended at 0, 0)
// and makes the texture of its first frame the hall window's picture.
void ShowHallBackground(int16_t n);

// Applies the skin window's interval choice: for "10分钟", "30分钟" or
// "60分钟" (blanks around ignored) the interval starts now and
// lngBackgroundPeriod takes its length; any other non-empty text except "无"
// starts it with the period left as it was; "无" or "" switch the change off.
// With `compare` a text equal to the last applied one changes nothing (the
// running interval does not restart). Either way strPiFuInterval becomes the
// text as it stands.
void ApplyBackgroundInterval(bool compare);

// The one-second duty's part: once the running interval has passed, shows the
// next background of the cycle 2, 3, 4, 2 after the committed one, commits it
// and restarts the interval. The preview is left as it is.
void TimedBackgroundChange();
