// Sections: helpers | UI_clsMiniGame: state | set-up: building and placing |
//           set-up: runs | playing: arrows | playing: keys, grades, results |
//           playing: rainbow | how it looks | pictures
#include "ui/controls/UI_clsMiniGame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/Mod_Game.h"
#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "base/Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "ui/controls/UI_clsAnimation.h"
#include "ui/core/UI_clsInit.h"
#include "ui/core/UI_modFuns.h"
#include "ui/core/UI_modResTables.h"

namespace {

// Passed to LogError as the module name, so faults logged from RestartSequence and Pic carry it.
constexpr std::string_view kModule = "UI_clsMiniGame";
constexpr const char* kProgramTitle = "Lumvex";
constexpr int32_t kWhite = D3DColorARGB(255, 255, 255, 255);
constexpr int32_t kRed = D3DColorARGB(255, 255, 0, 0);
constexpr int32_t kGreen = D3DColorARGB(255, 0, 255, 0);
// Arrow mode moves each live arrow Speed pixels for every 5 ms that have passed: after 10 ms at
// Speed 3, an arrow moves 6 pixels.
constexpr int64_t kArrowStep = 5;     // ms per movement step in arrow mode
// Rainbow items ignore Speed and move one pixel per 15 ms, so 30 ms move them 2 pixels.
constexpr int64_t kRainbowStep = 15;  // ms per pixel in rainbow mode
constexpr int64_t kWordTime = 2000;   // a judgement picture shows this long
// The goal window spans GoalX - 20 to GoalX + GoalWidth + 20. An arrow counts as inside only when
// it lies wholly within that span.
constexpr int32_t kGoalSlack = 20;    // the goal window reaches this far beyond the goal

// Fixed pictures of ResTextures.
constexpr int32_t kEffectCentre = 1, kWordRowRef = 6, kEffectSheet = 33, kRainbowSheet = 49, kRainbowGoal = 50,
                  kItemRef = 51, kComboMark = 60, kDigitOne = 61, kDigitZero = 70;
// Loaded in Create after the six configured pictures, so that W and H can size the effect, combo
// mark and digits before anything is drawn.
constexpr int32_t kPreloaded[] = {1, 33, 49, 50, 51, 56, 57, 59, 60, 61, 70};
// The same list without picture 1, which only the arrow panel's effect placement uses.
constexpr int32_t kRainbowPreloaded[] = {33, 49, 50, 51, 56, 57, 59, 60, 61, 70};
constexpr const char* kResKeys[6] = {"PANEL", "GOAL", "UP", "LEFT", "DOWN", "RIGHT"};
enum Slot { kPanel = 0, kGoal = 1, kUp = 2 };

// The goal effect: 7 cells of 90 x 90 in a row, 50 ms each; the rainbow
// panel: 10 cells of 400 x 70 in a column, 200 ms each.
constexpr int32_t kEffectCell = 90, kEffectFrames = 7;
// The rainbow sheet is one cell wide and ten cells tall, which is why set-up divides its height by
// 10.
constexpr int32_t kRainbowCellWidth = 400, kRainbowCellHeight = 70, kRainbowFrames = 10;

// Every timing in this class reads this clock, so MoveClock, WordClock and the result times share
// one scale.
int64_t Now() { return platform::Clock::Now(); }
int16_t Int16(double v) { return num::CInt(v); }
int32_t Int32(double v) { return num::CLng(v); }

// Set-up sizes: a picture past the table raises subscript out of range.
int32_t W(int32_t n) { return At(ResTextures, n).Width; }
// H reads the height in the same way as W; both throw rather than fall back, unlike Pic.
int32_t H(int32_t n) { return At(ResTextures, n).Height; }

// Maps a judgement word to its picture number. It returns 0 for any other word, and
// DrawComboAndWord then draws nothing.
int16_t WordPicture(int16_t word) {
    switch (word) {
        case kWordRainbowMiss: return 59;
        case kWordRainbowTen: return 56;
        case kWordRainbowMore: return 57;
        case kWordClose: return 9;
        case kWordMiddle: return 10;
        case kWordFar: return 11;
        case kWordPassed: return 8;
        case kWordWrongKey: return 7;
        default: return 0;
    }
}

// The direction a key stands for (a Kind), 0 for any other key.
int16_t KindOfKey(int16_t key) {
    // The returned Kind lines up with the ResIds slots UP..RIGHT, so CheckKey can compare it
    // directly with an arrow's Kind.
    switch (key) {
        case 38: return 2;  // up
        case 37: return 3;  // left
        case 40: return 4;  // down
        case 39: return 5;  // right
        default: return 0;
    }
}

// The decimal text used for every field of a result record.
std::string Field(int64_t v) { return num::CStr(v); }

}  // namespace

// ---- UI_clsMiniGame: state --------------------------------------------------------------------------

UI_clsMiniGame::UI_clsMiniGame() : Arrows(1), RainbowItems(1) {}

// Delete goes through the accessors, so it may build an animation only to delete it. Afterwards
// both pointers are empty.
UI_clsMiniGame::~UI_clsMiniGame() { Delete(); }

// Keeps the drawn combo in step with the counted one.
void UI_clsMiniGame::iComboNum(int16_t value) {
    iComboNum_ = value;
    ShownCombo = value;
}

// A stored index below 1 is raised to 1 and kept, so 0 (as left by the modulo in the rainbow code)
// reads as 1.
int16_t UI_clsMiniGame::CurIndex() {
    if (curIndex_ < 1) curIndex_ = 1;
    return curIndex_;
}

void UI_clsMiniGame::CurIndex(int32_t value) { curIndex_ = Int16(value); }

// Built on first use, so MoveTo and Delete work before Create.
UI_clsAnimation& UI_clsMiniGame::HitEffect() {
    if (!hitEffect_) hitEffect_ = std::make_unique<UI_clsAnimation>();
    return *hitEffect_;
}

// Built lazily like HitEffect, so MoveTo can place it in arrow mode too.
UI_clsAnimation& UI_clsMiniGame::RainbowAnim() {
    if (!rainbowAnim_) rainbowAnim_ = std::make_unique<UI_clsAnimation>();
    return *rainbowAnim_;
}

// Deletes each animation's contents before dropping it. The next HitEffect or RainbowAnim call
// starts from a fresh object.
void UI_clsMiniGame::Delete() {
    RainbowAnim().Delete();
    HitEffect().Delete();
    rainbowAnim_.reset();
    hitEffect_.reset();
}

// ---- set-up: building and placing -------------------------------------------------------------------

void UI_clsMiniGame::Create(const std::string& IniPath, int32_t Left, int32_t Top) {
    // The path is stored even when the file is missing; the early return leaves every other field
    // as it was.
    this->IniPath = IniPath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(IniPath, ec)) {
        platform::MsgBox("配置文件：" + IniPath + "不存在!", kProgramTitle);
        return;
    }
    Ini.INIFileName(IniPath);
    // Each of the six RES keys yields a picture number, stored in ResIds in the order of kResKeys.
    for (int i = 0; i < 6; ++i) ResIds[i] = Int16(num::Val(Ini.GetIniKey("RES", kResKeys[i])));
    // The pictures must be loaded before W and H below read their sizes.
    for (int16_t id : ResIds) LoadImageEntry(id);
    for (int32_t id : kPreloaded) LoadImageEntry(id);
    this->Left = Left;
    this->Top = Top;
    // Centres the arrow row in the panel: a panel 60 high with arrows 40 high gives RowY = Top +
    // 10.
    RowY = Int16(Top + (H(ResIds[kPanel]) - H(ResIds[kUp])) / 2.0);
    GoalArrow = 0;
    FirstLive = 0;
    GoalWidth = Int16(W(ResIds[kGoal]));
    // Places the goal so half a goal width of panel stays to its right: panel 400, goal 40 gives
    // Left + 340.
    GoalX = Int16(Left + W(ResIds[kPanel]) - 1.5 * GoalWidth);
    Width = W(ResIds[kPanel]);
    Height = H(ResIds[kPanel]);
    UI_clsAnimation& effect = HitEffect();
    // The effect sheet is 7 cells of 90 x 90 in one row (630 x 90), played once at 50 ms per
    // frame.
    effect.CreateSpriteEx(At(ResTextures, kEffectSheet).Texture, kEffectCell, kEffectCell, kEffectCell * kEffectFrames,
                          kEffectCell, kEffectFrames, 50, 0, 0);
    // Centres one effect cell on picture 1's width from GoalX. With picture 1 50 wide and a
    // 630-wide sheet, the cell is 90 wide and the effect sits at GoalX - 20.
    effect.Left(static_cast<float>(GoalX + (W(kEffectCentre) - W(kEffectSheet) / 7.0) / 2));
    effect.Top(static_cast<float>(Top + (H(kEffectCentre) - H(kEffectSheet)) / 2.0));
}

void UI_clsMiniGame::CreateRainbow(int32_t Left, int32_t Top) {
    this->Left = Left;
    this->Top = Top;
    for (int32_t id : kRainbowPreloaded) LoadImageEntry(id);
    // Centres the item row in one panel cell (the sheet height divided by 10).
    RowY = Int16(Top + (H(kRainbowSheet) / 10.0 - H(kItemRef)) / 2);
    GoalWidth = Int16(W(kRainbowGoal));
    GoalX = Int16(Left + W(kRainbowSheet) - 1.5 * GoalWidth);
    Width = W(kRainbowSheet);
    // The drawn height is one of the ten cells, not the whole sheet.
    Height = Int32(H(kRainbowSheet) / 10.0);
    UI_clsAnimation& panel = RainbowAnim();
    // Ten cells stacked in a column at 200 ms each. IsLoop and StartAnimation(1) keep the rainbow
    // panel cycling from frame 1.
    panel.CreateSpriteEx(At(ResTextures, kRainbowSheet).Texture, kRainbowCellWidth, kRainbowCellHeight,
                         kRainbowCellWidth, kRainbowCellHeight * kRainbowFrames, kRainbowFrames, 200, 0, 0);
    panel.Left(static_cast<float>(Left));
    panel.Top(static_cast<float>(Top));
    panel.IsLoop = true;
    panel.StartAnimation(1);
    UI_clsAnimation& effect = HitEffect();
    effect.CreateSpriteEx(At(ResTextures, kEffectSheet).Texture, kEffectCell, kEffectCell, kEffectCell * kEffectFrames,
                          kEffectCell, kEffectFrames, 50, 0, 0);
    effect.Left(static_cast<float>(GoalX + (W(kItemRef) - W(kEffectSheet) / 7.0) / 2));
    effect.Top(static_cast<float>(Top + (H(kRainbowSheet) / 10.0 - H(kEffectSheet)) / 2));
    RainbowMode = true;
    // The rainbow counter starts at the first item.
    curIndex_ = 1;
}

// The rainbow panel moves in either mode. The rest is placed for the current mode.
void UI_clsMiniGame::MoveTo(int32_t X, int32_t y) {
    Left = X;
    Top = y;
    RainbowAnim().Left(static_cast<float>(Left));
    RainbowAnim().Top(static_cast<float>(Top));
    if (RainbowMode) {
        RowY = Int16(Top + (H(kRainbowSheet) / 10.0 - H(kItemRef)) / 2);
        // Three goal widths here against one and a half when built.
        GoalX = Int16(static_cast<double>(int64_t{Left} + W(kRainbowSheet) - 3 * int64_t{GoalWidth}));
        HitEffect().Left(static_cast<float>(GoalX + (W(kItemRef) - W(kEffectSheet) / 7.0) / 2));
        HitEffect().Top(static_cast<float>(Top + (H(kRainbowSheet) / 10.0 - H(kEffectSheet)) / 2));
    } else {
        RowY = Int16(Top + (H(ResIds[kPanel]) - H(ResIds[kUp])) / 2.0);
        GoalX = Int16(Left + W(ResIds[kPanel]) - 1.5 * GoalWidth);
        // In arrow mode only the effect's Top follows the move; CheckKey sets its Left at each hit
        // from the hit arrow's X.
        HitEffect().Top(static_cast<float>(Top + (H(ResIds[kPanel]) - H(kEffectSheet)) / 2.0));
    }
}

// ---- set-up: runs ---------------------------------------------------------------------------------------

std::vector<std::string> UI_clsMiniGame::TimeEntries() const {
    // The TIME key in the section named by MusicID holds one arrow interval per ";"-separated
    // entry. An empty key gives no entries.
    const std::string time = Ini.GetIniKey(std::to_string(MusicID), "TIME");
    if (time.empty()) return {};
    return text::Split(time, ";");
}

// The SPEED key of the same section, in pixels per 5 ms step.
int32_t UI_clsMiniGame::SpeedSetting() const {
    return Int32(num::Val(Ini.GetIniKey(std::to_string(MusicID), "SPEED")));
}

// Clears the combo, the half-built result batch and the run of misses. HitRun is left as it is.
void UI_clsMiniGame::ResetScore() {
    iComboNum_ = 0;
    ShownCombo = 0;
    PendingCount = 0;
    PendingResults.clear();
    MissRun = 0;
}

// Lays out a run with random directions. Each arrow's spacing comes from the TIME entries.
void UI_clsMiniGame::Play(int16_t MusicID) {
    this->MusicID = MusicID;
    Speed = SpeedSetting();
    const std::vector<std::string> entries = TimeEntries();
    // LastIndex is the highest arrow index, so 4 entries give arrows 0..3.
    LastIndex = Int16(static_cast<double>(entries.size()) - 1);
    ResetScore();
    FirstLive = 0;
    LastEntered = 0;
    // The throw comes after the score reset, but before Arrows and the lists are touched, so they
    // keep the previous run.
    if (entries.empty()) throw RuntimeError(kErrSubscript, "the music has no arrow times");
    Arrows.assign(entries.size(), MiniArrow{});
    faultLogged_ = false;
    // The directions are drawn once per run and kept, so that the run can be
    // laid out again when it ends.
    std::vector<int32_t> directions(entries.size() + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        MiniArrow& a = Arrows[i];
        a.Kind = static_cast<int16_t>(2 + Int16(3 * platform::Random::Rnd()));
        a.Interval = num::CInt(std::string_view(entries[i]));
        if (i == 0) {
            a.X = Left;
        } else {
            // Each arrow sits as far left of the one before as it travels in its interval: 500 ms
            // at Speed 2 is 500 / 5 * 2 = 200 pixels. Arrows therefore reach the goal that many ms
            // apart.
            a.X = Int32(Arrows[i - 1].X - a.Interval / 5.0 * Speed);
            a.StartX = a.X;
        }
        LoadImageEntry(ResIds[a.Kind]);
        a.Width = W(ResIds[a.Kind]);
        a.Colour = kWhite;
        a.Judged = false;
        // Directions are stored one element up and one less than Kind. RestartSequence reads
        // element i + 1 and adds the 1 back.
        directions[i + 1] = a.Kind - 1;
    }
    // Both lists are kept so RestartSequence can rebuild the same run with the same directions.
    TimeList = entries;
    ArrowList = std::move(directions);
    MoveClock = Now();
    Visible = true;
    ResultPending = false;
    RainbowMode = false;
}

void UI_clsMiniGame::PlayEx(int16_t MusicID, const std::vector<int16_t>& Arrowhead) {
    this->MusicID = MusicID;
    TimeList = TimeEntries();
    // Arrowhead's element 0 is unused, so 5 elements give directions 1..4 and LastIndex 3.
    LastIndex = Int16(static_cast<double>(Arrowhead.size()) - 2);
    ResetScore();
    Speed = SpeedSetting();
    Visible = true;
    ArrowList.assign(Arrowhead.begin(), Arrowhead.end());
    // Element 0 is cleared to match the layout Play builds.
    if (!ArrowList.empty()) ArrowList[0] = 0;
    faultLogged_ = false;
    // Lays out the arrows from ArrowList and TimeList. On failure the game is hidden.
    RestartSequence();
    ResultPending = false;
    RainbowMode = false;
}

// Rebuilds the whole run at its starting positions from the kept lists, and resets the live range
// to the first arrow.
void UI_clsMiniGame::RestartSequence() {
    FirstLive = 0;
    LastEntered = 0;
    try {
        if (LastIndex < 0) throw RuntimeError(kErrSubscript, "no arrows to lay out");
        std::vector<MiniArrow> fresh(static_cast<size_t>(LastIndex) + 1);
        for (int32_t i = 0; i <= LastIndex; ++i) {
            MiniArrow& a = fresh[static_cast<size_t>(i)];
            const int32_t direction = At(ArrowList, i + 1);
            // Directions -1..4 give Kinds 0..5, which keeps ResIds[a.Kind] within its six slots.
            if (direction < -1 || direction > 4) throw RuntimeError(kErrSubscript, "arrow direction out of range");
            a.Kind = static_cast<int16_t>(direction + 1);
            // A TimeList shorter than the arrows makes At throw, which lands in the catch below.
            a.Interval = Int16(num::Val(At(TimeList, i)));
            if (i > 0) {
                a.X = Int32(fresh[static_cast<size_t>(i) - 1].X - a.Interval / 5.0 * Speed);
                a.StartX = a.X;
            } else {
                a.X = Left;
            }
            LoadImageEntry(ResIds[a.Kind]);
            a.Width = W(ResIds[a.Kind]);
            a.Colour = kWhite;
        }
        // Arrows is only replaced once every arrow is laid out, so a half-built run never shows.
        Arrows = std::move(fresh);
    } catch (const std::exception& e) {
        // A sequence that cannot be laid out shows nothing.
        LogError(e, "RestartSequence", kModule);
        // One empty arrow is left so that indexing arrow 0 still resolves while the game is
        // hidden.
        Arrows.assign(1, MiniArrow{});
        LastIndex = 0;
        GoalArrow = 0;
        Visible = false;
    }
    // Restarting the clock stops the first step from jumping the arrows by the time the layout
    // took.
    MoveClock = Now();
}

// TheNum's element 0 is unused. Each other value plus 50 is the picture of an item, and
// CheckRianBow reports that value back by subtracting 50.
void UI_clsMiniGame::LoadRainbow(const std::vector<int16_t>& TheNum) {
    Visible = false;
    const size_t n = TheNum.empty() ? 0 : TheNum.size() - 1;
    RainbowItems.assign(n + 1, RainbowItem{});
    for (size_t i = 1; i <= n; ++i) {
        RainbowItem& item = RainbowItems[i];
        item.Value = Int16(TheNum[i] + 50.0);
        LoadImageEntry(item.Value);
        // The first item starts one item width left of Left, and each later one three widths
        // further left. With Left 100 and a width of 40, the items sit at 60, -60 and -180.
        item.X = i == 1 ? Int32(static_cast<double>(Left) - W(kItemRef))
                        : Int32(static_cast<double>(RainbowItems[i - 1].X) - 3.0 * W(kItemRef));
        item.Y = RowY;
    }
    // -1 means no item is in the window; UpdateRainbow sets a positive index once one overlaps.
    GoalArrow = -1;
    MoveClock = Now();
    RainbowMode = true;
    Visible = true;
    faultLogged_ = false;
}

// ---- playing: arrows ------------------------------------------------------------------------------------

int32_t UI_clsMiniGame::Moved(int32_t x, double pixels) {
    // Rounds half to even and clamps to the int32 range, so a long pause cannot wrap a position
    // round.
    const double r = num::RoundHalfEven(x + pixels);
    return static_cast<int32_t>(std::clamp(r, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Only arrow mode yields a result batch; rainbow presses report through CheckRianBow. Combo and
// word are drawn in both modes.
std::string UI_clsMiniGame::Render(bool bLostDevice) {
    std::string batch;
    if (RainbowMode)
        UpdateRainbow(bLostDevice);
    else
        batch = UpdateArrows(bLostDevice);
    DrawComboAndWord();
    return batch;
}

std::string UI_clsMiniGame::UpdateArrows(bool bLostDevice) {
    if (!Visible) return {};
    std::string batch;
    // The right end of the goal window.
    const int64_t goalEnd = int64_t{GoalX} + GoalWidth + kGoalSlack;
    // Arrows move only once at least one step has passed, and only while live arrows remain.
    if (Now() - MoveClock >= kArrowStep && FirstLive <= LastIndex) {
        for (int32_t i = FirstLive; i <= LastIndex; ++i) {
            MiniArrow& a = At(Arrows, i);
            const int64_t t = Now();  // later arrows move by the time the step has taken
            a.X = Moved(a.X, static_cast<double>(t - MoveClock) / kArrowStep * Speed);
            // LastEntered becomes the highest arrow whose right edge has crossed into the panel;
            // drawing stops there.
            if (int64_t{a.X} + a.Width > Left) LastEntered = static_cast<int16_t>(i);
            // GoalArrow holds the index plus one, so 0 means none. With GoalX 340 and GoalWidth
            // 40, a 40-wide arrow at 330 qualifies: 330 >= 320 and 370 <= 400.
            if (a.X >= GoalX - kGoalSlack && int64_t{a.X} + a.Width <= goalEnd) {
                GoalArrow = static_cast<int16_t>(i + 1);
                FirstLive = static_cast<int16_t>(i);
            }
        }
        if (GoalArrow > 0) {
            const int16_t k = static_cast<int16_t>(GoalArrow - 1);
            MiniArrow& a = At(Arrows, k);
            // The arrow in the window has moved past its end without a key: it turns red, is
            // judged, and a 0 result is recorded.
            if (int64_t{a.X} + a.Width > goalEnd) {
                FirstLive = k;
                a.Colour = kRed;
                a.Judged = true;
                batch = AddResult(0, GoalArrow, false);
                // GoalArrow counts from 1, so this compares the passed arrow's number with
                // LastIndex before the run is laid out again.
                if (GoalArrow >= LastIndex) {
                    FirstLive = 0;
                    LastEntered = 0;
                    MoveClock = Now();
                    RestartSequence();
                }
                GoalArrow = 0;
                MissPenalty();
                ShownCombo = iComboNum_;
                HitRun = 0;
                ShowJudgement(kWordPassed);
            }
        } else if (FirstLive >= LastIndex) {
            FirstLive = 0;
            LastEntered = 0;
            MoveClock = Now();
            RestartSequence();
        }
        MoveClock = Now();
    }
    // A sequence that could not be laid out again has hidden the game.
    if (bLostDevice || !Visible) return batch;

    // Draws the panel, then the goal centred in its height, then the effect, then the arrows from
    // FirstLive to LastEntered.
    const TextureInfo& panel = Pic(ResIds[kPanel]);
    const TextureInfo& goal = Pic(ResIds[kGoal]);
    DrawWhole(panel, Left, Top);
    DrawWhole(goal, GoalX, Top + (panel.Height - goal.Height) / 2.0);
    HitEffect().ShowAnimation();
    for (int32_t i = FirstLive; i <= LastEntered; ++i) {
        const MiniArrow& a = At(Arrows, i);
        // Arrows whose left edge has passed the goal's right edge are no longer drawn.
        if (a.X > GoalX + GoalWidth) continue;
        DrawArrow(a);
    }
    return batch;
}

// Cut at the panel's edges: the part left of the panel and the part right of it are not drawn.
void UI_clsMiniGame::DrawArrow(const MiniArrow& a) {
    // A Kind outside 0..5 would index past ResIds, so such an arrow is not drawn.
    if (a.Kind < 0 || a.Kind > 5) return;
    const TextureInfo& p = Pic(ResIds[a.Kind]);
    const int64_t panelRight = int64_t{Left} + Pic(ResIds[kPanel]).Width;
    const float y = RowY;
    // Left clip: with Left 100, X 80 and width 40, the cut is 20, and source pixels 20..40 are
    // drawn at x 100.
    if (a.X < Left) {
        const int64_t cut = int64_t{Left} - a.X;
        DrawSprite(p.Texture, static_cast<float>(cut), 0, static_cast<float>(p.Width - cut),
                   static_cast<float>(p.Height), static_cast<float>(Left), y, 1, 1, 0, a.Colour, 0);
    } else if (int64_t{a.X} + a.Width > panelRight) {
        // Right clip: the columns past the panel's right edge are dropped from the source width.
        const int64_t over = int64_t{a.X} + a.Width - panelRight;
        DrawSprite(p.Texture, 0, 0, static_cast<float>(p.Width - over), static_cast<float>(p.Height),
                   static_cast<float>(a.X), y, 1, 1, 0, a.Colour, 0);
    } else {
        DrawSprite(p.Texture, 0, 0, static_cast<float>(p.Width), static_cast<float>(p.Height),
                   static_cast<float>(a.X), y, 1, 1, 0, a.Colour, 0);
    }
}

// ---- playing: keys, grades, results ------------------------------------------------------------------

void UI_clsMiniGame::MissPenalty() {
    // MissRun counts consecutive misses and is reset only by a hit in CheckKey, so at most five
    // penalties apply in a row.
    ++MissRun;
    if (MissRun > 5) return;  // from the sixth miss in a row on the combo stays
    // Up to 10 the combo loses one and may drop to -1, which CheckKey raises back to 0. Above 10
    // it loses a tenth rounded half to even: 25 drops to 23, and 35 drops to 31.
    if (iComboNum_ <= 10)
        iComboNum_ = Int16(iComboNum_ - 1.0);
    else
        iComboNum_ = Int16(iComboNum_ - num::RoundHalfEven(iComboNum_ * 0.1));
}

// Starts a 2-second showing of the word's picture.
void UI_clsMiniGame::ShowJudgement(int16_t word) {
    RainbowState = word;
    WordClock = Now();
    ShowWord = true;
}

// Results are grouped in fives. The first result's arrow number opens the record, and each result
// follows a NUL. The fifth adds a NUL and the time and returns "header\0n\0r1\0...\0r5\0time".
std::string UI_clsMiniGame::AddResult(int32_t result, int32_t n, bool keyHeader) {
    PendingCount = Int16(PendingCount + 1.0);
    if (PendingCount == 1) PendingResults = Field(n);
    PendingResults += '\0';
    PendingResults += Field(result);
    if (PendingCount < 5) return {};
    PendingCount = 0;
    PendingResults += '\0';
    PendingResults += Field(Now());
    // Key results carry the combo before the music number; the passed-arrow path sends the music
    // number alone.
    std::string batch = keyHeader ? Field(iComboNum_) + ";" + Field(MusicID) : Field(MusicID);
    batch += '\0';
    batch += PendingResults;
    PendingResults.clear();
    return batch;
}

std::string UI_clsMiniGame::CheckKey(int16_t KeyCode) {
    // Clears a combo that MissPenalty took below zero before this key is counted.
    if (iComboNum_ < 0) iComboNum_ = 0;
    const int16_t keyKind = KindOfKey(KeyCode);
    // Non-arrow keys, or keys while UIRenderFlag is 0, are ignored with no penalty.
    if (UIRenderFlag == 0 || keyKind == 0) return {};
    std::string batch;
    if (GoalArrow <= 0) {  // nothing in the window
        MissPenalty();
        ShownCombo = iComboNum_;
        HitRun = 0;
        // A key with no arrow in the window is recorded as a 0 result against arrow 1.
        batch = AddResult(0, 1, true);
        ShowJudgement(kWordWrongKey);
        return batch;
    }
    const int16_t k = static_cast<int16_t>(GoalArrow - 1);
    MiniArrow& a = At(Arrows, k);
    // A key on an arrow already judged changes nothing.
    if (a.Judged) return {};
    if (keyKind == a.Kind) {
        iComboNum_ = Int16(iComboNum_ + 1.0);
        ShownCombo = iComboNum_;
        WordClock = Now();
        // The effect plays again, placed 20 pixels left of the hit arrow.
        HitEffect().StartAnimation(1);
        HitEffect().Left(static_cast<float>(a.X - kGoalSlack));
        ShowWord = true;
        CheckState(GoalArrow);
        MissRun = 0;
        // HitRun cycles 1..5, and curIndex_ takes the arrow number at the first hit of each cycle.
        if (HitRun == 5) HitRun = 0;
        ++HitRun;
        if (HitRun == 1) curIndex_ = GoalArrow;
        FirstLive = k;
        a.Judged = true;
        a.X = a.StartX;  // back to where it stood when the run was laid out
        batch = AddResult(a.Kind - 1, GoalArrow, true);
    } else {
        MissPenalty();
        HitRun = 0;
        ShownCombo = iComboNum_;
        FirstLive = k;
        a.Colour = kGreen;  // it can still be hit
        ShowJudgement(kWordWrongKey);
        batch = AddResult(0, GoalArrow, true);
    }
    // The run is laid out again once the last arrow has been keyed.
    if (GoalArrow == LastIndex) RestartSequence();
    // Cleared after every key, so UpdateArrows must find the arrow in the window again before the
    // next key can judge it.
    GoalArrow = 0;
    return batch;
}

// Grades a hit by how far the arrow's offset is from the centred offset. With GoalWidth 60 and an
// arrow 40 wide, the centre is 10; an arrow at GoalX + 30 is 20 off, which grades Middle.
void UI_clsMiniGame::CheckState(int16_t iGoalIndex) {
    const MiniArrow& a = At(Arrows, int32_t{iGoalIndex} - 1);
    const double centre = num::RoundHalfEven((GoalWidth - a.Width) / 2.0);
    const double offset = std::clamp<double>(static_cast<double>(a.X) - GoalX, 0, GoalWidth);
    const double d = std::abs(centre - offset);
    RainbowState = d <= 15 ? kWordClose : (d <= 25 ? kWordMiddle : kWordFar);
}

// ---- playing: rainbow ----------------------------------------------------------------------------------

void UI_clsMiniGame::UpdateRainbow(bool bLostDevice) {
    // The panel, goal and effect are skipped while the device is lost, but the items still move.
    if (!Visible) return;
    if (!bLostDevice) {
        RainbowAnim().ShowAnimation();
        const TextureInfo& goal = Pic(kRainbowGoal);
        DrawWhole(goal, GoalX, Top + (Pic(kRainbowSheet).Height / 10.0 - goal.Height) / 2);
        HitEffect().ShowAnimation();
    }
    const int32_t m = static_cast<int32_t>(RainbowItems.size()) - 1;
    if (Now() - MoveClock >= kRainbowStep) {
        for (int32_t i = 1; i <= m; ++i) {
            RainbowItem& item = RainbowItems[static_cast<size_t>(i)];
            const int64_t t = Now();
            item.X = Moved(item.X, static_cast<double>(t - MoveClock) / kRainbowStep);
            // Any unjudged item overlapping the goal becomes the target; when several overlap, the
            // highest index wins.
            if (GoalX < int64_t{item.X} + Pic(item.Value).Width && item.X < GoalX + GoalWidth && !item.Judged)
                GoalArrow = static_cast<int16_t>(i);
        }
        MoveClock = Now();
    }
    // An item that left the goal unpressed is marked judged with no result. With m = 4 the counter
    // advances from 3 to 0, which CurIndex reads as 1.
    if (GoalArrow > 0 && At(RainbowItems, GoalArrow).X > GoalX + GoalWidth) {
        RainbowItems[static_cast<size_t>(GoalArrow)].Judged = true;
        GoalArrow = 0;
        curIndex_ = static_cast<int16_t>((curIndex_ + 1) % m);
    }
    const double band = Pic(kRainbowSheet).Width;
    for (int32_t i = 1; i <= m; ++i) {
        RainbowItem& item = RainbowItems[static_cast<size_t>(i)];
        const TextureInfo& p = Pic(item.Value);
        const double w = p.Width;
        // Items are drawn only between Left + w/2 and Left + band - 1.5w, so none shows over the
        // panel's ends.
        if (item.X <= Left + w / 2 || item.X >= Left + band - 1.5 * w) {
            // An item past the band goes three widths behind its predecessor (item 1 behind the
            // last), so the row cycles, and it can be judged again.
            if (item.X > Left + band) {  // gone past the band: round to the back of the row
                const RainbowItem& previous = RainbowItems[static_cast<size_t>(i == 1 ? m : i - 1)];
                item.X = Moved(previous.X, -3 * w);
                item.Judged = false;
            }
        } else if (!bLostDevice) {
            DrawWhole(p, item.X, RowY);
        }
    }
}

// One press per call. A hit reports "index\0value\0time". A miss reports the current index with
// value 0 and clears the combo.
std::string UI_clsMiniGame::CheckRianBow() {
    const int32_t m = static_cast<int32_t>(RainbowItems.size()) - 1;
    if (m <= 0 || UIRenderFlag == 0) return {};
    const int64_t now = Now();
    std::string text;
    if (GoalArrow > 0) {
        HitEffect().StartAnimation(1);
        iComboNum_ = Int16(iComboNum_ + 1.0);
        ShownCombo = iComboNum_;
        WordClock = now;
        ShowWord = true;
        // Every tenth combo shows a word: 10 and 20 show one picture, and 30 or more show the
        // other.
        if (iComboNum_ % 10 == 0) RainbowState = (iComboNum_ / 10 == 1 || iComboNum_ / 10 == 2) ? kWordRainbowTen
                                                                                              : kWordRainbowMore;
        // Keeps the index within the items, so the record points at an existing item.
        GoalArrow = static_cast<int16_t>(std::min<int32_t>(GoalArrow, m));
        RainbowItem& item = RainbowItems[static_cast<size_t>(GoalArrow)];
        text = Field(GoalArrow) + '\0' + Field(item.Value - 50) + '\0' + Field(now);
        item.Judged = true;
        curIndex_ = static_cast<int16_t>((curIndex_ + 1) % m);
    } else {
        ShowWord = true;
        RainbowState = kWordRainbowMiss;
        curIndex_ = static_cast<int16_t>(std::clamp<int32_t>(curIndex_, 1, m));
        text = Field(curIndex_) + '\0' + "0" + '\0' + Field(now);
        iComboNum_ = 0;
        ShownCombo = 0;
        WordClock = now;
    }
    // Set after every press, so a second press before UpdateRainbow finds a new unjudged item
    // counts as a miss.
    GoalArrow = -1;
    return text;
}

// ---- how it looks ----------------------------------------------------------------------------------------

void UI_clsMiniGame::DrawComboAndWord() {
    // Nothing to draw unless there is a positive combo or a word is showing.
    if (ShownCombo <= 0 && !ShowWord) return;
    const double band = RainbowMode ? Pic(kRainbowSheet).Width : Pic(ResIds[kPanel]).Width;
    const TextureInfo& mark = Pic(kComboMark);
    const double digitWidth = Pic(kDigitOne).Width;
    // Centres the mark plus two digit widths in the band.
    const double comboX = num::RoundHalfEven(Left + (band - mark.Width - 2 * digitWidth) / 2);
    if (ShownCombo > 0) {
        // The combo row sits 5 pixels above the mark's height over Top.
        const double y = static_cast<double>(Top) - mark.Height - 5;
        DrawWhole(mark, comboX, y);
        double x = num::RoundHalfEven(comboX + mark.Width + digitWidth / 2);
        char digits[8];
        const char* end = std::to_chars(digits, digits + sizeof digits, ShownCombo).ptr;
        for (const char* c = digits; c < end; ++c) {
            const int d = *c - '0';
            // Digits 1..9 use pictures 61..69 and zero uses 70, so combo 105 draws 61, 70, 65. A
            // zero in first place would be skipped.
            const int32_t picture = d == 0 ? (c > digits ? kDigitZero : 0) : kComboMark + d;
            if (picture == 0) continue;
            DrawWhole(Pic(picture), x, y);
            x += digitWidth;
        }
    }
    if (!ShowWord) return;
    // Words expire after 2 s, and the stored judgement is cleared with them.
    if (Now() - WordClock > kWordTime) {
        ShowWord = false;
        RainbowState = kWordNone;
        return;
    }
    const int16_t picture = WordPicture(RainbowState);
    if (picture == 0) return;
    // Rainbow words sit above the combo mark; arrow words sit over the goal, 1.2 of picture 6's
    // height above Top.
    if (RainbowMode)
        DrawWhole(Pic(picture), comboX, static_cast<double>(Top) - mark.Height - Pic(59).Height);
    else
        DrawWhole(Pic(picture), GoalX, num::RoundHalfEven(Top - 1.2 * Pic(kWordRowRef).Height));
}

// Draws a whole picture at its own size, unrotated and in white.
void UI_clsMiniGame::DrawWhole(const TextureInfo& picture, double x, double y) {
    DrawSprite(picture.Texture, 0, 0, static_cast<float>(picture.Width), static_cast<float>(picture.Height),
               static_cast<float>(x), static_cast<float>(y), 1, 1, 0, kWhite, 0);
}

// ---- pictures --------------------------------------------------------------------------------------------

const TextureInfo& UI_clsMiniGame::Pic(int32_t n) {
    // An index outside the table yields this empty picture rather than a throw. Only the first
    // such fault is logged until Play, PlayEx or LoadRainbow clears faultLogged_.
    static const TextureInfo kNoPicture;
    if (n >= 0 && static_cast<size_t>(n) < ResTextures.size()) return ResTextures[static_cast<size_t>(n)];
    if (!faultLogged_) {
        faultLogged_ = true;
        LogError(RuntimeError(kErrSubscript, "picture " + std::to_string(n) + " is not in the table"), "Render",
                 kModule);
    }
    return kNoPicture;
}
