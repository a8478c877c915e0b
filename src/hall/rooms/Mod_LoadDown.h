// The download queue in myinfo (LoadDownList, CurloadDown and the download
// times), the download question and the download box with their buttons,
// and the start of the next queued download.
#pragma once

#include <cstdint>
#include <string_view>

struct FormInfo;
struct LoadDownInfo;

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
// What the queue knows of a queued game's launcher.
enum class QueuedLauncher {
    None,      // none at work for it: the game waits for its turn
    Starting,  // the queue started one, which has not announced its window yet
    AtWork,    // its window is there (and the process the queue started runs)
    Gone,      // its window or the process the queue started has ended
};
QueuedLauncher LauncherOf(const LoadDownInfo& entry);
// Starts launch.exe for slot index and keeps its process id in the slot. A
// launcher that cannot be started frees the slot (StartLauncher logs the one
// line) and gives false.
bool StartQueuedLauncher(int32_t index, std::string_view procedure);
// One step of the queue: frees each queued game whose launcher is gone, the
// current download too (one log line each under `procedure`, the download
// box closed when it shows that game); then, unless a download is current or
// a queued game's launcher is starting or at work, starts the launcher of the
// oldest queued game, the next one whenever a launcher cannot be started.
// While launch.exe is missing queued games stay queued.
void MoveQueueOn(std::string_view procedure);
// MoveQueueOn under its own name.
void StartNextLoadDown();

// The download question's buttons: 1 queues the game, 3 declines (also the
// automatic answer), any other only closes it.
void loadDownQuery_ButtonClick(int16_t bindex);
// The download box's buttons: 1 cancels the download.
void LoadDownShow_ButtonClick(int16_t bindex);
// Puts both button handlers into the hall windows' hook table.
void InstallLoadDownHooks();
