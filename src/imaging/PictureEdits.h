#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace palvo {

// The edits of the picture being edited, each a pure function of a picture
// and its parameters: the tools, undo and the upload preparation call the
// same functions and never change the picture they are given.

// Per-channel automatic levels (AutoLevels): a channel whose two limits are
// equal stretches with the factor 255, as in the upload preparation. A
// picture that is not 24-bit comes back unchanged.
[[nodiscard]] QImage quickFix(const QImage& picture);

struct RedEyeParams {
    QRect area; // in picture pixels; clipped to the picture
};

// Neutralises red inside the area: a pixel is red when r > 1.5 x max(g, b);
// its red is brought towards the mean of its green and blue, fully in the
// middle of the ellipse inscribed in the area and less towards its rim (and
// less for a pixel that is only just red), so the fix has no hard edge.
// Green and blue, every pixel that is not red and everything outside the
// ellipse stay as they are. The result is 24-bit.
[[nodiscard]] QImage removeRedEye(const QImage& picture, const RedEyeParams& params);

// How strongly the red-eye fix acts on one pixel of the area: the soft mask
// (1 up to 0.75 of the way from the centre to the inscribed ellipse, falling
// to 0 at the ellipse) times the redness ramp (0 up to r = 1.5 x max(g, b),
// reaching 1 at r = 2 x max(g, b) + 16).
[[nodiscard]] double redEyeStrength(const QRect& area, int x, int y, int r, int g, int b);

// The red-eye tool's first square, in picture pixels, for a view drawing the
// picture at zoomPercent (truncated to a whole percent) with drawnSize of it
// visible, scrolled by scrollOffset view pixels: a tenth of the smaller
// visible side (at least 10), 30 % across and 40 % down the visible part.
[[nodiscard]] QRect redEyeFirstSquare(QSize drawnSize, double zoomPercent, QPoint scrollOffset);

// A square let go partly outside the picture is moved back inside, keeping
// its size: from beyond the right or bottom edge first, then from before the
// left or top edge.
[[nodiscard]] QRect keepInsidePicture(const QRect& square, QSize pictureSize);

} // namespace palvo
