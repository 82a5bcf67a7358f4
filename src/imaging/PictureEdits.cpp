/*
 * Builds each edit as a new image from the given one. Quick fix copies the picture and runs
 * AutoLevels; red-eye converts to 24-bit and lowers red per pixel by redEyeStrength. Two helpers
 * place the red-eye tool's square in picture pixels.
 */
#include "imaging/PictureEdits.h"

#include "foundation/QRoutine.h"
#include "imaging/HistogramLibrary.h"

#include <algorithm>
#include <cmath>

namespace palvo {

QImage quickFix(const QImage& picture) {
    // copy() makes a deep copy, so AutoLevels never reaches the caller's shared pixel data.
    QImage fixed = picture.copy();
    // AutoLevels leaves a picture it cannot correct untouched.
    AutoLevels(fixed);
    return fixed;
}

// Example: r=200, g=60, b=40 gives mx=60 and excess 110, so ramp=min(1, 110/46)=1. At the centre
// (d=0) the strength is 1; at d=0.875 the mask is 0.125/0.25=0.5.
double redEyeStrength(const QRect& area, int x, int y, int r, int g, int b) {
    const int mx = std::max(g, b);
    const double excess = double(r) - 1.5 * double(mx);
    if (excess <= 0 || area.isEmpty()) {
        return 0;
    }
    const double rx = area.width() / 2.0;
    const double ry = area.height() / 2.0;
    const double dx = (x + 0.5 - (area.left() + rx)) / rx;
    const double dy = (y + 0.5 - (area.top() + ry)) / ry;
    const double d = std::sqrt(dx * dx + dy * dy);
    constexpr double kFullUpTo = 0.75;
    const double mask = d <= kFullUpTo ? 1.0 : d >= 1.0 ? 0.0 : (1.0 - d) / (1.0 - kFullUpTo);
    const double ramp = std::min(1.0, excess / (0.5 * double(mx) + 16.0));
    return mask * ramp;
}

QImage removeRedEye(const QImage& picture, const RedEyeParams& params) {
    QImage result = picture.convertToFormat(QImage::Format_RGB888);
    const QRect area = params.area.intersected(result.rect());
    if (area.isEmpty()) {
        return result;
    }
    // The mask is the ellipse of the whole rectangle asked for, so a square
    // pushed partly off the picture keeps its shape.
    const QRect maskArea = params.area.normalized();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // RGB888 stores 3 bytes per pixel, so the row pointer starts at 3 × left.
        uchar* p = result.scanLine(y) + std::size_t(area.left()) * 3;
        for (int x = area.left(); x <= area.right(); ++x, p += 3) {
            const int r = p[0];
            const int g = p[1];
            const int b = p[2];
            const double k = redEyeStrength(maskArea, x, y, r, g, b);
            if (k > 0) {
                const int mean = (g + b) / 2;
                // Red moves k of the way to the mean. Example: r=200, g=60, b=40, mean 50. At k=1
                // red becomes 50; at k=0.5 it becomes 125.
                p[0] = uchar(std::lround(double(r) - k * double(r - mean)));
            }
        }
    }
    return result;
}

QRect redEyeFirstSquare(QSize drawnSize, double zoomPercent, QPoint scrollOffset) {
    const int zoom = std::max(1, int(zoomPercent));
    // Example: 800×600 drawn at 200 % shows 400×300 picture pixels. The side is max(10,
    // round(30))=30, left is 120, top is 120, before the scroll offset is added.
    const int visibleWidth = drawnSize.width() * 100 / zoom;
    const int visibleHeight = drawnSize.height() * 100 / zoom;
    const int side = std::max(10, RoundHalfEven(std::min(visibleWidth, visibleHeight) * 0.1));
    const int left = int(visibleWidth * 0.3) + scrollOffset.x() * 100 / zoom;
    const int top = int(visibleHeight * 0.4) + scrollOffset.y() * 100 / zoom;
    return {left, top, side, side};
}

QRect keepInsidePicture(const QRect& square, QSize pictureSize) {
    QRect moved = square;
    // Right and bottom are corrected first, so a square larger than the picture ends up at left or
    // top 0.
    if (moved.right() >= pictureSize.width())
        moved.moveRight(pictureSize.width() - 1);
    if (moved.left() < 0)
        moved.moveLeft(0);
    if (moved.bottom() >= pictureSize.height())
        moved.moveBottom(pictureSize.height() - 1);
    if (moved.top() < 0)
        moved.moveTop(0);
    return moved;
}

} // namespace palvo
