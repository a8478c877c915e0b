// The frame loop and its timed duties.
//
// Login mode: the registration connection's step and watch, then every
// pending window message (waiting up to kLoginIdleWaitMs for one when none is
// pending, so the login window does not burn a processor core).
// Hall mode: one message, the one-second and 100-ms duties, the login
// connection's step, one message, the render pass, then the messages still
// pending (at most kFrameMessageBudget, so a flood waits for the next frames
// instead of stopping them), the end of the engine's frame, and the wait that
// makes a frame last 25 ms.
// Each pass first looks for a termination request (SIGTERM, SIGINT).
#pragma once

#include <cstdint>

inline constexpr int64_t kFrameMs = 25;
inline constexpr int kLoginIdleWaitMs = 10;
inline constexpr int kFrameMessageBudget = 256;

extern int64_t lngLastSecTick;    // clock at the last one-second duties
extern int64_t lngLastTenthTick;  // clock at the last 100-ms duties

void GameLoop();
// A termination request ends the run without a question: a hall on screen is
// left as the exit question's quit leaves it (the running game told to exit,
// the account's settings saved, the leaving message sent), then the loop ends
// at once, without the 2-second delay.
void EndOnTermination();
// One pass of each mode (GameLoop runs them until bQuitGame).
void HallFrame();
void LoginPass();
// Takes and dispatches at most one pending window message.
void PeekMsg();
// Dispatches the messages pending now, at most kFrameMessageBudget of them.
void PumpFrameMessages();
// Returns once kFrameMs of engine time have passed since frameStart; server
// messages still waiting are handed on meanwhile.
void LimitFPS(int64_t frameStart);
void UIRender();
void SceneClick(float x, float y, int16_t button, int16_t shift);
void OneSecondsTimer();
void HundredMillisecondTimer();
