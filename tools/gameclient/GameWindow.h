// The game-client double's own small window: it names the game and the room,
// and closing it quits the game.
#pragma once

#include <string>

namespace gameclient {

// What the window shows, taken from the hall's command line.
struct GameTitle {
    std::string game;      // the room catalogue's name of the game's room (field 10)
    std::string group;     // the name above it in the catalogue (field 9)
    std::string room;      // the server room number (field 3)
    std::string server;    // the game server, address:port (fields 1 and 2)
};

// The fields of a game command line ("-" separated, GBK), or a bare hall port.
GameTitle TitleFromCommandLine(const std::string& argument, const std::string& program);

// The window's caption: the game's name and its room number.
std::string Caption(const GameTitle& t);

class GameWindow {
public:
    // Shows the window; false when no display can be opened (a headless run),
    // and the game then runs without one.
    bool Open(const GameTitle& t);
    // Handles the toolkit's pending events; true once the player closed the window.
    bool ClosedByPlayer();

private:
    bool open_ = false;
    bool closed_ = false;
};

}  // namespace gameclient
