// The download queue in myinfo (LoadDownList, CurloadDown and the download
// times), the download question and the download box with their buttons,
// and the start of the next queued download.
#pragma once

#include <cstdint>
#include <string_view>

struct FormInfo;

// The download question and the download box; built when missing with
// build set, otherwise nullptr while they do not exist.
FormInfo* LoadDownQueryWindow(bool build);
FormInfo* LoadDownShowWindow(bool build);
// Shows frame 0 (download) or 1 (second phase) of the box's background.
void ShowLoadDownFrame(FormInfo& box, int32_t frame);

// Frees slot index: not in use, game id 0. Freeing the current download also
// clears CurloadDown and its start and probe times.
void FreeLoadDown(int32_t index);
// The oldest queued slot (game ids of 0 or less are freed on the way); 0
// when nothing waits.
int16_t GetNextLoaddownIndex();
// Frees each queued game, the current download aside, whose launcher window
// is known but gone (its launcher ended before reporting the size), and
// forgets that window; one log line each, under `procedure`.
void ForgetGamesOfGoneLaunchers(std::string_view procedure);
// Starts launch.exe for the oldest queued game, unless a download is current
// or a launcher already serves that game. A launcher window whose process has
// gone is forgotten and serves nothing.
void StartNextLoadDown();

// The download question's buttons: 1 queues the game, 3 declines (also the
// automatic answer), any other only closes it.
void loadDownQuery_ButtonClick(int16_t bindex);
// The download box's buttons: 1 cancels the download.
void LoadDownShow_ButtonClick(int16_t bindex);
// Puts both button handlers into the hall windows' hook table.
void InstallLoadDownHooks();
