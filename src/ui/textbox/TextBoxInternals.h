// Small helpers shared by the text box's member-group files.
#pragma once

#include <cstdint>
#include <exception>

#include "base/Numbers.h"
#include "base/RuntimeError.h"
#include "ui/core/UI_modFuns.h"

namespace textbox {

// A float stored in an integer field: nearest, halves to even (overflow raises 6).
inline int32_t Rnd(double v) { return num::CLng(v); }

// A one-colour quad over the rectangle.
inline void SolidQuad(UIVertex v[4], float x, float y, float w, float h, int32_t colour) {
    SetQuadVertices(x, y, w, h, colour, colour, colour, colour, v, 1, 1);
}

// Runs a public member for an event handler: its run-time error as the
// error number (5 for a failure of another kind), 0 on success.
template <typename Body>
int32_t ErrorNumberOf(Body&& body) {
    try {
        body();
        return 0;
    } catch (const RuntimeError& e) {
        return e.Number();
    } catch (const std::exception&) {
        return 5;
    }
}

}  // namespace textbox
