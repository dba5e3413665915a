#pragma once

#include "platform/math/Vector2.h"

/// How the page's canvas fits the browser window and maps to the game's screen.
///
/// The canvas is shown at most 9:16 wide (the game is laid out for a phone held upright; a
/// wider window shows it as a centred column) and drawn at its CSS size times the device
/// pixel ratio, capped at 2: sharper than that costs fill rate a phone does not have and shows
/// no difference at arm's length.
class WebCanvas {
public:
    static constexpr double kMaxPixelRatio = 2.0;
    /// Width over height of the widest canvas.
    static constexpr double kWidestAspect = 9.0 / 16.0;

    /// The canvas in the window: its CSS box and its drawable pixels.
    struct Fit {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        int pixelWidth = 0;
        int pixelHeight = 0;
    };

    /// The canvas for a window (or a box the page gives it) of `cssWidth` x `cssHeight` CSS
    /// pixels on a screen of `devicePixelRatio` (a ratio that is not a positive number counts
    /// as 1). An empty window gives an empty canvas.
    static Fit FitWindow(double cssWidth, double cssHeight, double devicePixelRatio);

    /// A point of the canvas in CSS pixels from its top-left corner as a screen point of the
    /// game: drawable pixels from the bottom-left.
    static platform::Vector2 ToScreen(double cssX, double cssY, const Fit& fit);
};
