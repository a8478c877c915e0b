// Arrow-key rhythm game on a horizontal panel. In arrow mode a sequence of
// arrow pictures (up, left, down, right) slides from the panel's left edge to
// a goal near its right end; the player presses the matching arrow key while
// an arrow lies in the goal window. Hits raise a combo, misses lower it, each
// judgement shows a picture above the panel for 2 s, and results come back in
// batches of five as texts whose fields are separated by the character 0. In
// rainbow mode a looping row of item pictures passes the goal instead.
//
// The game's configuration file (INI) names its pictures (section "RES":
// PANEL, GOAL, UP, LEFT, DOWN, RIGHT, entries of ResTextures) and, per music
// number, the speed ("SPEED", pixels per 5 ms) and the arrow timing ("TIME",
// milliseconds between an arrow and the one before, separated by ";").
//
// The set-up members and the playing members share one set of field names
// below. A sequence that cannot be laid out (a direction outside -1..4, too
// few times, a bad time) hides the game and logs one line; a picture number
// beyond the table draws nothing and logs one line per run.
//
// Sections: records | UI_clsMiniGame: state | set-up | playing | how it looks
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/clsIniFile.h"

class UI_clsAnimation;
struct TextureInfo;

// ---- records ----------------------------------------------------------------------------------

// One arrow of the sequence.
struct MiniArrow {
    int16_t Interval = 0;  // ms after the previous arrow
    int32_t X = 0;         // current left edge
    int32_t Width = 0;     // width of its picture
    int32_t StartX = 0;    // left edge when the sequence was laid out (0 for arrow 0)
    int16_t Kind = 0;      // slot of ResIds: 2 up, 3 left, 4 down, 5 right
    int32_t Colour = 0;    // white, red once missed, green after a wrong key
    bool Judged = false;   // hit or passed: not judged again
};

// One item of the rainbow row.
struct RainbowItem {
    int16_t Value = 0;  // resource index of its picture (the caller's number + 50)
    int32_t X = 0;
    int32_t Y = 0;
    bool Judged = false;
};

// Judgement pictures shown above the panel (RainbowState).
enum MiniGameWord : int16_t {
    kWordNone = 0,
    kWordRainbowMiss = 1,   // rainbow: key with nothing at the goal
    kWordRainbowTen = 2,    // rainbow: combo 10 or 20
    kWordRainbowMore = 3,   // rainbow: combo 30, 40, ...
    kWordClose = 4,         // hit, closest grade
    kWordMiddle = 5,
    kWordFar = 6,
    kWordPassed = 7,        // an arrow passed the goal unjudged
    kWordUnused = 8,
    kWordWrongKey = 9,      // wrong key, or an arrow key with nothing at the goal
};

// ---- UI_clsMiniGame -------------------------------------------------------------------------------

class UI_clsMiniGame {
public:
    UI_clsMiniGame();
    ~UI_clsMiniGame();
    UI_clsMiniGame(const UI_clsMiniGame&) = delete;
    UI_clsMiniGame& operator=(const UI_clsMiniGame&) = delete;

    // ---- state ----

    // Setting the combo sets the shown combo too.
    int16_t iComboNum() const { return iComboNum_; }
    void iComboNum(int16_t value);
    // Below 1 it becomes 1 on reading.
    int16_t CurIndex();
    void CurIndex(int32_t value);

    bool Visible = false;
    int16_t RainbowState = 0;  // MiniGameWord
    int32_t Width = 0, Height = 0;

    // ---- set-up ----

    // Builds the arrow game from its configuration file; a missing file is
    // reported in a message box and builds nothing.
    void Create(const std::string& IniPath, int32_t Left, int32_t Top);
    // Builds the rainbow game.
    void CreateRainbow(int32_t Left, int32_t Top);
    // Moves the panel; arrows and items already placed stay.
    void MoveTo(int32_t X, int32_t y);
    // Starts an arrow run of random directions with the speed and timing of
    // MusicID's section; the run's directions are kept for its restarts.
    void Play(int16_t MusicID);
    // The same with the directions given (Arrowhead from index 1: 1 up,
    // 2 left, 3 down, 4 right).
    void PlayEx(int16_t MusicID, const std::vector<int16_t>& Arrowhead);
    // Starts a rainbow run of the pictures TheNum(i) + 50 (from index 1).
    void LoadRainbow(const std::vector<int16_t>& TheNum);

    // ---- playing ----

    // One frame: moves, judges passed arrows and draws (with bLostDevice only
    // moves and judges), then draws the combo and judgement picture. Returns a
    // result batch completed by a passed arrow, else "".
    std::string Render(bool bLostDevice = false);
    // Judges an arrow key (38 up, 37 left, 40 down, 39 right) against the
    // arrow in the goal window; returns a completed result batch, else "".
    std::string CheckKey(int16_t KeyCode);
    // Grades the hit on arrow number iGoalIndex (1-based) into RainbowState.
    void CheckState(int16_t iGoalIndex);
    // Judges a key in rainbow mode: "item number, picture number (0 for a
    // miss), clock" separated by the character 0; "" without items.
    std::string CheckRianBow();
    // Deletes the two animations.
    void Delete();

    // ---- read-only views ----

    bool RainbowMode = false;
    int32_t Left = 0, Top = 0;
    int16_t ResIds[6] = {};
    int16_t GoalX = 0, GoalWidth = 0;
    int16_t RowY = 0;
    int32_t Speed = 0;
    int64_t MoveClock = 0;
    std::vector<MiniArrow> Arrows;          // 0..LastIndex
    int16_t LastIndex = 0;
    std::vector<RainbowItem> RainbowItems;  // from 1; element 0 spare
    int16_t FirstLive = 0, LastEntered = 0;
    int16_t GoalArrow = 0;  // 1 + index of the arrow in the goal window, 0 none; rainbow: -1 after a judgement
    int16_t ShownCombo = 0;
    int16_t HitRun = 0;
    int32_t MissRun = 0;
    bool ShowWord = false;
    int64_t WordClock = 0;
    int16_t MusicID = 0;
    std::string PendingResults;
    int16_t PendingCount = 0;
    bool ResultPending = false;
    std::string IniPath;
    clsIniFile Ini;
    std::vector<std::string> TimeList;  // the run's "TIME" entries, from 0
    std::vector<int32_t> ArrowList;     // the run's directions - 1, from 1 (entry 0 unused)

    UI_clsAnimation& HitEffect();
    UI_clsAnimation& RainbowAnim();

private:
    // Combo, misses and pending results back to none (a new run).
    void ResetScore();
    // Lays the kept sequence out again from the left; restarts the clock.
    void RestartSequence();
    std::string UpdateArrows(bool bLostDevice);
    void UpdateRainbow(bool bLostDevice);
    void DrawComboAndWord();
    void DrawArrow(const MiniArrow& arrow);
    void MissPenalty();
    // Adds a result for arrow number n; the fifth returns the batch under header.
    std::string AddResult(int32_t result, int32_t n, bool keyHeader);
    // Shows judgement picture word for 2 s from now.
    void ShowJudgement(int16_t word);
    // The "TIME" entries of the music's section ("" gives none).
    std::vector<std::string> TimeEntries() const;
    // "SPEED" of the music's section.
    int32_t SpeedSetting() const;
    // An X moved by steps of the clock, kept inside 32 bits.
    static int32_t Moved(int32_t x, double pixels);
    // Picture n for drawing; past the table an empty entry (logged once a run).
    const TextureInfo& Pic(int32_t n);
    void DrawWhole(const TextureInfo& picture, double x, double y);

    int16_t iComboNum_ = 0;
    int16_t curIndex_ = 0;
    bool faultLogged_ = false;
    std::unique_ptr<UI_clsAnimation> hitEffect_, rainbowAnim_;
};
