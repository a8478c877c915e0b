// Moving a hall window under program control together with its controls.
#pragma once

#include <cstdint>

class clsInterFace {
public:
    // Puts window findex at (FLeftA, FTopA), ends a drag of it, records the
    // position it takes as its shown position and shifts its controls by the
    // distance it moved (sliders stay), so the next frame moves nothing more.
    // Index 0, or the position the window already has, changes nothing. An
    // index beyond the table raises error 9 before anything changes; a sum
    // beyond a position's range raises overflow (6), what moved stays moved.
    void ControlMove(int16_t findex, int32_t FLeftA, int32_t FTopA);
};

extern clsInterFace objInterFace;
