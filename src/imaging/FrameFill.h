#pragma once

#include "foundation/SettingsStore.h"

#include <QColor>
#include <QImage>

namespace palvo {

// The picture on the frame with the colour fill: a picture of exactly W × H,
// or narrower than W and lower than H, stands alone; any other is drawn
// centred (offsets truncated) on a W × H canvas of the background colour.
// Format_RGB888.
[[nodiscard]] QImage placeOnCanvas(const QImage& scaled, int width, int height,
                                   const QColor& background);

// The frame around a picture already fitted into W × H: with the colour fill
// exactly placeOnCanvas; with the blurred fill the same picture scaled to
// cover W × H, blurred strongly, darkened a little, and the sharp picture
// drawn centred on it (offsets truncated), always W × H. A picture that fills
// the frame exactly is returned as it is. Format_RGB888; null when the
// picture is null or memory runs out. The preparation of an upload and the
// receiver view both compose the frame here.
[[nodiscard]] QImage composeFrame(const QImage& fitted, int width, int height,
                                  const QColor& background, MarginFill fill);

// The frame a picture already in memory gets, made as the preparation of an
// upload makes it from the picture's file: reduced by a whole factor toward
// twice the frame (as a hinted load reduces it), fitted into W × H
// (Lanczos-3, never enlarged) and composed. Null when the picture is null or
// memory runs out. For the receiver view, which shows what will be sent.
[[nodiscard]] QImage receiverFrame(const QImage& picture, int width, int height,
                                   const QColor& background, MarginFill fill);

} // namespace palvo
