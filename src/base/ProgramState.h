// One reset of the program-wide state, for tests that must not see what an
// earlier test left behind.
//
// The state below the hall (this layer, the engine, the platform services) is
// reset here directly. The layers above register the reset of their own state
// from the file that holds it, so a program resets exactly the state it links.
#pragma once

// The layers that register resets, from the bottom.
enum class StateLayer { Net, UiCore, UiControls, HallWindows, HallSession, App };

// Adds the reset of one layer's state. Returns true so that a namespace-scope
// constant can hold the result (registration at start-up).
bool RegisterStateReset(StateLayer layer, void (*reset)());

// Puts the program-wide state back to its start values: the registered resets
// from the top layer down (upper layers may still hold what lower layers own),
// then this layer's state, the engine's (ended, call log cleared) and the
// platform's (every installed service replaced by the real one).
void ResetProgramState();

// Makes an object afresh in its place (also one that cannot be assigned).
template <typename T>
void RemakeInPlace(T& object) {
    object.~T();
    new (&object) T();
}
