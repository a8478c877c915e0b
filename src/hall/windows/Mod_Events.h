// The hall windows' control events: which action each window's buttons,
// pictures, labels and animations lead to, the hover tips of buttons and
// pictures, the click sound, starting and cancelling a picture drag, the
// warehouse's quick synthesis, the last-game question, the recharge and
// exchange notices and the skin window.
//
// Every handler takes a window index (FormTable) and a 1-based control index,
// returns nothing and logs its failures under its own name and "Mod_Events".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture drag: started here, ended by the dispatch.
extern bool PicDragging;
extern int16_t PicDragForm, PicDragIndex;

void ButtonClick(int16_t window, int16_t button);
void ButtonMouseMove(int16_t window, int16_t button);
void Labels_Click(int16_t window, int16_t label);
void Labels_MouseMove(int16_t window, int16_t label);
void PictureMouseDown(int16_t window, int16_t picture, float x, float y);
void PictureClick(int16_t window, int16_t picture, float x, float y);
void PictureMouseMove(int16_t window, int16_t picture, int16_t button, int16_t shift, float x, float y);
void FormMouseMove(int16_t window, float x, float y);
void FormClick(int16_t window);
void ListBoxClick(int16_t window, int16_t listBox);
void Animations_Click(int16_t window, int16_t animation);
void Sim_AnimationOver(int16_t window, int16_t animation);
void Combo_Click(int16_t window, int16_t comboBox);

void LastGameQuery_ButtonClick(int16_t button);
void Ingot_ButtonClick(int16_t window, int16_t button);
void PiFu_ButtonClick(int16_t window, int16_t button);
void Room_LableClick(int16_t label);
void Room_LableMouseMove(int16_t label);
void Room_FormMouseMove();

// Whether a game server's room id, address and port may go into a game's
// command line: a room id of digits, a dotted IPv4 address or a host name of
// letters, digits and dots, and a port from 1 to 65535.
bool GameServerFieldsValid(const std::vector<std::string>& fields);
