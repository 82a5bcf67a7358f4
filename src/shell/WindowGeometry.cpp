/*
 * Main-window geometry rules: each function turns a snapshot of the window's state into a value or
 * a set of steps for the caller to apply, without shared state or a required call order.
 */
#include "shell/WindowGeometry.h"

#include <algorithm>

namespace palvo {

std::optional<StoredWindowPosition> windowPositionToStore(const StoredWindowPosition& stored,
                                                          const WindowPositionState& window,
                                                          bool skipInFullScreen) {
    if (skipInFullScreen && window.fullScreen)
        return std::nullopt;
    StoredWindowPosition result = stored;
    result.maximised = window.maximised;
    // A maximised window's own bounds are not its normal ones, so the last normal bounds are used;
    // when those are invalid, the stored numbers stay and only the maximised flag changes.
    const QRect bounds = window.maximised ? window.lastNormal : window.bounds;
    if (bounds.isValid()) {
        result.left = bounds.left();
        result.top = bounds.top();
        result.width = bounds.width();
        result.height = bounds.height();
    }
    return result;
}

QSize maximumTrackingSize(QSize window, QSize client, QSize screen) {
    // The frame's size plus the screen's: window 1000x700, client 984x661, screen 1920x1080 gives
    // 1936x1119.
    return window - client + screen;
}

ResizeSteps formResizeSteps(const ResizeInput& in) {
    ResizeSteps steps;
    // Any of these leaves every step off, handled included.
    if (!in.handlingEnabled || in.switchingFullScreen || !in.pictureCurrent)
        return steps;
    steps.handled = true;
    // A red-eye resize counts as handled but takes no further step.
    if (in.source == ResizeSource::RedEye)
        return steps;
    if (in.source == ResizeSource::Window && in.state == WindowShowState::Normal &&
        in.windowWidth < in.gridWidth + kPanelNarrowingMargin)
        steps.narrowPanelTo = std::max(0, in.windowWidth - kPanelNarrowingMargin);
    steps.resetGridScrollBars = in.state != in.lastState;
    steps.rememberPanelWidth = in.panelShown;
    // While a crop computation runs, the picture size and mask are left alone.
    if (!in.cropComputing) {
        steps.recomputePictureSize = true;
        steps.requestMaskRefresh = in.cropToolActive;
    }
    return steps;
}

bool fontScalingApplies(int dpiX, int pixelsPerInch) {
    // Scaling needs both measures to differ from 96.
    return dpiX != kDesignDpi && pixelsPerInch != kDesignDpi;
}

int scaledFontHeight(int childHeight, int windowFontHeight) {
    // Both heights are negative: -24 / -12 = 2 doubles the child; -18 / -12 truncates to 1, and -6
    // / -12 gives 0, which leaves the child as it is.
    const int factor = windowFontHeight / kDesignFontHeight;
    return factor < 1 ? childHeight : childHeight * factor;
}

} // namespace palvo
