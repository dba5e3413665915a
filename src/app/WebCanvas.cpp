/*
 * Works out the canvas size for a window and turns canvas points into game points with that same
 * fit.
 */
#include "app/WebCanvas.h"

#include <algorithm>
#include <cmath>

WebCanvas::Fit WebCanvas::FitWindow(double cssWidth, double cssHeight, double devicePixelRatio) {
    Fit fit;
    if (!(cssWidth > 0.0) || !(cssHeight > 0.0)) return fit;
    const double ratio = devicePixelRatio > 0.0 ? std::min(devicePixelRatio, kMaxPixelRatio) : 1.0;
    fit.cssHeight = cssHeight;
    // A 1920 x 1080 window at ratio 3 gives 607.5 x 1080 CSS pixels and, with the ratio capped at
    // 2, 1215 x 2160 drawable ones.
    fit.cssWidth = std::min(cssWidth, cssHeight * kWidestAspect);
    fit.pixelWidth = std::max(1, static_cast<int>(std::lround(fit.cssWidth * ratio)));
    fit.pixelHeight = std::max(1, static_cast<int>(std::lround(fit.cssHeight * ratio)));
    return fit;
}

platform::Vector2 WebCanvas::ToScreen(double cssX, double cssY, const Fit& fit) {
    if (!(fit.cssWidth > 0.0) || !(fit.cssHeight > 0.0)) return {};
    const double sx = fit.pixelWidth / fit.cssWidth;
    const double sy = fit.pixelHeight / fit.cssHeight;
    return {static_cast<float>(cssX * sx), static_cast<float>(fit.pixelHeight - cssY * sy)};
}
