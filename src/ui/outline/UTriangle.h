// The disclosure triangle of an outline row: drawn closed (pointing right)
// or open (pointing down), and a click on it tracked with the classic
// animation, so the user sees the triangle turn before the folder opens.
#pragma once

#include "carbon/drawing/QuickDraw.h"

class UTriangle {
public:
    // Icon suites of the two resting states; 'SICN' list of the animation.
    static constexpr short kClosedSuite = 3060;
    static constexpr short kOpenSuite = 3061;
    static constexpr short kFrames = 3060;
    // Items of the 'SICN' list.
    enum : short {
        kFrameClosed = 1,
        kFrameClosedPressed = 2,
        kFrameHalfTurned = 3,
        kFrameOpenPressed = 4,
        kFrameOpen = 5,
    };
    static constexpr short kSize = 16;
    // Ticks the half-turned triangle stays on screen.
    static constexpr long kTurnPause = 3;

    // The 16 by 16 square whose top-left corner is h, v.
    static Rect GetTriangleRect(short h, short v);
    static void DrawTriangle(short h, short v, bool open);
    static void DrawTriangle(Point where, bool open) { DrawTriangle(where.h, where.v, open); }
    // mouse and h, v in the current port's coordinates. Follows the button
    // until it comes up; true when it came up inside the triangle, which
    // then shows the pressed frame of the new state for the caller to
    // replace by the settled one.
    static bool TriangleClicked(Point mouse, short h, short v, bool open);
    static bool TriangleClicked(Point mouse, Point where, bool open) {
        return TriangleClicked(mouse, where.h, where.v, open);
    }

private:
    // One frame of the animation over what was there.
    static void DrawFrame(const Rect& square, short frame);
    // The class suite; a missing resource fails.
    static Handle Suite(bool open);
};
