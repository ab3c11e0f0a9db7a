#pragma once
// The 1024 x 768 design space. Every screen keeps its own layout fields (`WinSize`, `ScaleX`,
// `ScaleY`, `ScaleMin`, `MinOffsetX`) and conversions; these helpers hold the arithmetic
// they share so it is written once.

#include "engine/Geometry.h"

namespace layout {

inline constexpr float kDesignWidth = 1024;
inline constexpr float kDesignHeight = 768;
// Horizontal shift constants of GetPositionMin: 512 centres the design band (ChooseGun);
// 425 puts it a little left of centre (RingAlert, Screen1, Screen22).
inline constexpr float kShiftCentred = 512;
inline constexpr float kShiftLeft = 425;

// ScaleX if it is strictly smaller than ScaleY, otherwise ScaleY.
inline float MinScale(float scaleX, float scaleY) { return scaleX < scaleY ? scaleX : scaleY; }

// Per-axis mapping: (x · ScaleX, y · ScaleY).
inline engine::Vec2 GetPosition(engine::Vec2 design, float scaleX, float scaleY) {
    return {design.x * scaleX, design.y * scaleY};
}

// Uniform mapping with the horizontal shift on windows wider than 4:3; stores the shift in
// `minOffsetX` (the screen's MinOffsetX).
inline engine::Vec2 GetPositionMin(engine::Vec2 design, float scaleX, float scaleMin, float shiftConstant,
                                   float& minOffsetX) {
    minOffsetX = 0;
    if (scaleMin - scaleX != 0 && scaleX > scaleMin) minOffsetX = (scaleX - scaleMin) * shiftConstant;
    return {design.x * scaleMin + minOffsetX, design.y * scaleMin};
}

}  // namespace layout
