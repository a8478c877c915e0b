// The hall message box (every notice inside the hall goes through it) and
// the way out of the hall: the leaving message and the delayed action.
#pragma once

#include <cstdint>
#include <string>

// Shows a notice in the hall's message box while the hall is on screen. A box
// showing one of the two fatal states ("被挤下线", "重连失败") keeps its text.
void ShowRoomMsg(const std::string& text);
// Puts the message box into a state after its text was shown.
void SetRoomMsgTag(const std::string& tag);
// The box's button handler: only button 2 ("确定") does anything.
void RoomMsg_ButtonClick(int16_t index);
// Starts the leaving: sends the leaving message once; the one-second duty runs
// the chosen action 2000 ms later.
void ExitRoom(const std::string& token);
void SendExitRoom(const std::string& token);
// Places a label of a hall window by its number of laid-out lines: 26 pixels
// from the window's left, and from its top by the line count.
void LabelsFormat(int16_t formIndex, int16_t labelIndex);
