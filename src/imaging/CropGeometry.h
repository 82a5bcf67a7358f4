#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace palvo {

// The crop tools' arithmetic. Every rectangle is in picture (bitmap) pixels
// unless a name says otherwise; a QRect here is read through left(), top(),
// width() and height() only, so its right edge is left + width.

// The Palvo crop's width / height: the double just below 4/3. Every product
// or quotient of a side with it is formed in long double (64-bit significand)
// and only then rounded (halves to even) or truncated: 480 x ratio truncates
// to 639 but rounds to 640, and 646 / ratio rounds to 485.
inline constexpr double kPalvoCropRatio = 1.3333333333333333;

// The Palvo crop keeps the receiver's shape and never goes below its pixel
// size; the free crop keeps 10 x 10 pixels and uses the ratio 1.0 where one is
// needed.
enum class CropKind { Palvo, Free };

// The undo caption of an applied crop.
inline const QString kCaptionCrop = QStringLiteral("Crop");

// The part of the rectangle a drag moves.
enum CropGrip : int {
    gripMove = 0, // the whole rectangle, or nothing changed
    gripTopLeft = 1,
    gripTop = 2,
    gripTopRight = 3,
    gripLeft = 4,
    gripRight = 5,
    gripBottomLeft = 6,
    gripBottom = 7,
    gripBottomRight = 8,
    gripPressed = 9, // the mouse was just pressed
};

[[nodiscard]] double cropRatio(CropKind kind);

// The smallest crop: the receiver's size (turned for a portrait rectangle) in
// a Palvo crop, 10 x 10 in a free crop. Landscape: wider than high.
[[nodiscard]] QSize minimumCropSize(CropKind kind, QSize receiver, bool landscape);

// Whether a picture can take a Palvo crop: two pixels more each way than the
// minimum for its orientation (641 x 481 cannot on a 640 x 480 receiver,
// 642 x 482 can; a portrait picture needs 482 x 642).
[[nodiscard]] bool pictureAllowsPalvoCrop(QSize picture, QSize receiver);

// Which part of the rectangle the user drags, from the rectangle at the
// press and now: all four edges changed is a move; otherwise the top, then
// the bottom edge, each with a changed left or right edge making a corner;
// then the left and the right edge alone; else a move.
[[nodiscard]] int classifyCropDrag(const QRect& atPress, const QRect& now);

// The Palvo crop's first rectangle in view client coordinates: the receiver's
// size fitted into the client area (enlarged or shrunk, centred). The caller
// turns it into picture coordinates and shapes it (CropSession::start).
[[nodiscard]] QRect receiverCropInView(QSize client, QSize receiver);

// The size asked of the first free-crop rectangle: the visible part of the
// picture (its drawn extent where the picture is larger than the view, else
// the picture's own) times DefaultCropRatio percent, truncated.
[[nodiscard]] QSize freeCropStartSize(QSize picture, QSize drawn, QSize view, int defaultCropRatio);

// Places a rectangle of the kind from a wished one (left or top below 0:
// centred). The shorter side is raised to the minimum and the longer one
// derived from it with the kind's ratio, truncated; then each side's start is
// kept when the rectangle fits there, else it is centred. With keepVisible a
// start before the scroll offset (in picture pixels) moves 10 pixels past it.
// Nothing when the picture is smaller than the rectangle.
[[nodiscard]] std::optional<QRect> defaultCropSelection(CropKind kind, QSize picture,
                                                        QSize receiver, const QRect& wished,
                                                        bool keepVisible = false,
                                                        QPoint scrollInPicture = {});

struct CropShapeInput {
    QRect selection; // normalised
    QSize picture;
    QSize receiver;
    CropKind kind = CropKind::Palvo;
    int grip = gripMove;
    std::optional<QRect> lastGood; // the last rectangle that passed the rules
};

// Shapes the rectangle after a drag: the side or corner the user pulled wins
// and the opposite one stays put (a Palvo crop keeps the ratio; a free crop
// is only cut to the picture). A Palvo rectangle below the minimum falls back
// to the last good one; every rectangle is grown to the minimum and moved
// inside the picture, and one that still sticks out by more than 3 pixels
// falls back to the last good one (or, without one, is cut to the picture).
// The result becomes the next last good rectangle.
[[nodiscard]] QRect shapeCropRect(const CropShapeInput& input);

// What an applied crop keeps: the selection within the picture; in a Palvo
// crop a cut 1 to 9 pixels wider and 1 to 9 pixels higher than the receiver
// is trimmed at the right and bottom to exactly the receiver's size.
[[nodiscard]] QRect cropCutRect(const QRect& selection, QSize picture, QSize receiver,
                                CropKind kind);

// The picture cut to a rectangle of cropCutRect; null when the rectangle is
// empty or memory is short.
[[nodiscard]] QImage cropPicture(const QImage& picture, const QRect& cut);

// A crop under way between the picture view's mouse events: the rectangle at
// the press, the grip being dragged, the count of selection changes since the
// press and the last good rectangle.
class CropSession {
public:
    CropSession(CropKind kind, QSize picture, QSize receiver);

    [[nodiscard]] CropKind kind() const { return kind_; }
    [[nodiscard]] int grip() const { return grip_; }
    [[nodiscard]] const std::optional<QRect>& lastGood() const { return lastGood_; }

    // The first rectangle, placed in picture coordinates (receiverCropInView
    // converted, or defaultCropSelection): forgets the last good rectangle
    // and returns it shaped, the rectangle to select.
    [[nodiscard]] QRect start(const QRect& placed);
    // The left button went down over the view.
    void press(const QRect& selection);
    // The view reports the selection while the user drags it: from the third
    // report after the press on, the drag is classified and the shaped
    // rectangle kept as the last good one (the selection stays as it is).
    void changing(const QRect& selection);
    // The button was let go over a selection: the shaped rectangle, to select
    // (without a selection there is nothing to shape).
    [[nodiscard]] QRect release(const QRect& selection);
    // Switches the kind of the crop under way: the current rectangle placed
    // again under the new kind and shaped; nothing, and the kind unchanged,
    // when the picture is too small for it.
    [[nodiscard]] std::optional<QRect> switchKind(CropKind kind, const QRect& current);

private:
    [[nodiscard]] QRect shape(const QRect& selection);

    CropKind kind_;
    QSize picture_;
    QSize receiver_;
    QRect downRect_;
    bool pressed_ = false;          // between a press and its release
    std::optional<QRect> lastSeen_; // the last selection reported since the press
    int changeCount_ = 0;
    int grip_ = gripMove;
    std::optional<QRect> lastGood_;
};

} // namespace palvo
