#include "imaging/CropGeometry.h"

#include "imaging/IEFunctions.h"

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

constexpr int kFreeCropMinimum = 10;
// How far a shaped rectangle may still stick out before it is given up.
constexpr int kOvershootTolerance = 3;

// A side from the other through the ratio, formed in long double.
int roundTimes(int side, double ratio) {
    return int(std::nearbyintl(static_cast<long double>(side) * static_cast<long double>(ratio)));
}
int roundOver(int side, double ratio) {
    return int(std::nearbyintl(static_cast<long double>(side) / static_cast<long double>(ratio)));
}
int truncTimes(int side, double ratio) {
    return int(std::truncl(static_cast<long double>(side) * static_cast<long double>(ratio)));
}

// Left, top, right and bottom, right and bottom exclusive.
struct Edges {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    [[nodiscard]] int w() const { return r - l; }
    [[nodiscard]] int h() const { return b - t; }
    [[nodiscard]] QRect rect() const { return {l, t, r - l, b - t}; }
};

Edges edgesOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Keeps a span of the given length starting at start inside 0..limit: moved
// back when it ends beyond the limit, then never before 0.
int keepInside(int start, int length, int limit) {
    if (start + length > limit)
        start = limit - length;
    return std::max(start, 0);
}

struct Across {
    int start = 0;  // of the side across the pulled edge
    int length = 0; // of that side
    int pulled = 0; // the pulled side's length
};

// The side across a pulled edge: derived from the pulled side, centred on the
// old centre and kept inside the picture. One longer than the picture is cut
// to it, from 0, and the pulled side derived back from it.
template <typename Back>
Across centredAcross(int derived, int centre, int limit, int pulled, Back back) {
    Across across{centre - derived / 2, derived, pulled};
    if (derived > limit)
        across = {0, limit, back(limit)};
    across.start = keepInside(across.start, across.length, limit);
    return across;
}

// The Palvo crop's rectangle after a drag of the grip, from the selection cut
// to the picture: each grip keeps the opposite side or corner in place.
Edges shapePalvo(int grip, int left0, int top0, int width0, int height0, QSize picture) {
    const int W = picture.width();
    const int H = picture.height();
    const double r = kPalvoCropRatio;
    const int right1 = left0 + width0;
    const int bottom1 = top0 + height0;
    const int cx = left0 + width0 / 2;
    const int cy = top0 + height0 / 2;
    int width = width0;
    int height = height0;
    int left = left0;
    int top = top0;
    switch (grip) {
    case gripBottomRight:
    case gripTopRight: // the left edge stays; the width follows the height
        width = roundTimes(height0, r);
        if (left0 + width > W) {
            width = W - left0;
            height = roundOver(width, r);
        }
        if (grip == gripTopRight)
            top = bottom1 - height;
        break;
    case gripBottomLeft:
    case gripTopLeft: // the right edge stays
        width = roundTimes(height0, r);
        if (width > right1) {
            width = right1;
            height = roundOver(width, r);
        }
        left = right1 - width;
        if (grip == gripTopLeft)
            top = bottom1 - height;
        break;
    case gripBottom:
    case gripTop: { // the width follows, centred on the old centre
        const Across across = centredAcross(roundTimes(height0, r), cx, W, height0,
                                            [r](int w) { return roundOver(w, r); });
        left = across.start;
        width = across.length;
        height = across.pulled;
        if (grip == gripTop)
            top = bottom1 - height;
        break;
    }
    case gripRight:
    case gripLeft: { // the height follows, centred on the old centre
        const Across across = centredAcross(roundOver(width0, r), cy, H, width0,
                                            [r](int h) { return roundTimes(h, r); });
        top = across.start;
        height = across.length;
        width = across.pulled;
        if (grip == gripLeft)
            left = right1 - width;
        break;
    }
    default: // a move: the longer side decides, centred on the old centre
        if (width0 < height0) {
            width = roundTimes(height0, r);
            if (width > W) {
                width = W;
                height = roundOver(width, r);
            }
        } else {
            height = roundOver(width0, r);
            if (height > H) {
                height = H;
                width = roundTimes(height, r);
            }
        }
        left = keepInside(cx - width / 2, width, W);
        top = keepInside(cy - height / 2, height, H);
        break;
    }
    return {left, top, left + width, top + height};
}

} // namespace

double cropRatio(CropKind kind) {
    return kind == CropKind::Palvo ? kPalvoCropRatio : 1.0;
}

QSize minimumCropSize(CropKind kind, QSize receiver, bool landscape) {
    if (kind == CropKind::Free)
        return {kFreeCropMinimum, kFreeCropMinimum};
    return landscape ? receiver : receiver.transposed();
}

bool pictureAllowsPalvoCrop(QSize picture, QSize receiver) {
    const QSize minimum =
        minimumCropSize(CropKind::Palvo, receiver, picture.width() > picture.height());
    return picture.width() - 2 >= minimum.width() && picture.height() - 2 >= minimum.height();
}

int classifyCropDrag(const QRect& atPress, const QRect& now) {
    const Edges a = edgesOf(atPress);
    const Edges n = edgesOf(now);
    const bool left = n.l != a.l;
    const bool top = n.t != a.t;
    const bool right = n.r != a.r;
    const bool bottom = n.b != a.b;
    if (left && top && right && bottom)
        return gripMove;
    if (top)
        return left ? gripTopLeft : right ? gripTopRight : gripTop;
    if (bottom)
        return left ? gripBottomLeft : right ? gripBottomRight : gripBottom;
    if (left)
        return gripLeft;
    if (right)
        return gripRight;
    return gripMove;
}

QRect receiverCropInView(QSize client, QSize receiver) {
    const TRect r = TIEFunctions::FitRect(receiver.width(), receiver.height(), client.width(),
                                          client.height(), 0, 0, true, true, true, true, 0);
    return {r.Left, r.Top, r.width(), r.height()};
}

QSize freeCropStartSize(QSize picture, QSize drawn, QSize view, int defaultCropRatio) {
    const int visibleWidth = picture.width() > view.width() ? drawn.width() : picture.width();
    const int visibleHeight = picture.height() > view.height() ? drawn.height() : picture.height();
    // Integer arithmetic truncates toward zero, as the rule asks.
    return {int(qint64(visibleWidth) * defaultCropRatio / 100),
            int(qint64(visibleHeight) * defaultCropRatio / 100)};
}

std::optional<QRect> defaultCropSelection(CropKind kind, QSize picture, QSize receiver,
                                          const QRect& wished, bool keepVisible,
                                          QPoint scrollInPicture) {
    const double ratio = cropRatio(kind);
    int width = wished.width();
    int height = wished.height();
    if (width < height) {
        width = std::max(width, minimumCropSize(kind, receiver, false).width());
        height = truncTimes(width, ratio);
    } else {
        height = std::max(height, minimumCropSize(kind, receiver, true).height());
        width = truncTimes(height, ratio);
    }
    if (picture.width() < width || picture.height() < height)
        return std::nullopt;
    auto place = [keepVisible](int wishedStart, int length, int limit, int scroll) {
        int start = wishedStart >= 0 && wishedStart + length <= limit ? wishedStart
                                                                      : limit / 2 - length / 2;
        if (keepVisible && start < scroll)
            start = scroll + 10;
        return start;
    };
    const int left = place(wished.left(), width, picture.width(), scrollInPicture.x());
    const int top = place(wished.top(), height, picture.height(), scrollInPicture.y());
    return QRect(left, top, width, height);
}

QRect shapeCropRect(const CropShapeInput& in) {
    const int W = in.picture.width();
    const int H = in.picture.height();
    const Edges s = edgesOf(in.selection);
    // The selection cut to the picture.
    const int top0 = std::max(s.t, 0);
    const int left0 = std::max(s.l, 0);
    const int width0 = std::min(s.w(), W - left0);
    const int height0 = std::min(s.h(), H - top0);

    Edges e = in.kind == CropKind::Palvo
                  ? shapePalvo(in.grip, left0, top0, width0, height0, in.picture)
                  : Edges{left0, top0, left0 + width0, top0 + height0};

    if (in.kind == CropKind::Palvo && in.lastGood) {
        const QSize minimum = minimumCropSize(in.kind, in.receiver, e.w() > e.h());
        if (e.h() < minimum.height() || e.w() < minimum.width())
            e = edgesOf(*in.lastGood);
    }

    // Grown to the minimum downward and rightward, then moved inside.
    const QSize minimum = minimumCropSize(in.kind, in.receiver, e.w() > e.h());
    if (e.h() < minimum.height())
        e.b = e.t + minimum.height();
    if (e.w() < minimum.width())
        e.r = e.l + minimum.width();
    const int left = keepInside(e.l, e.w(), W);
    e = {left, e.t, left + e.w(), e.b};
    const int top = keepInside(e.t, e.h(), H);
    e = {e.l, top, e.r, top + e.h()};

    const bool sticksOut = e.l < -kOvershootTolerance || e.t < -kOvershootTolerance ||
                           e.r > W + kOvershootTolerance ||
                           (in.lastGood && e.b > H + kOvershootTolerance);
    if (sticksOut) {
        if (in.lastGood)
            return *in.lastGood;
        // Nothing good to go back to (a picture smaller than the minimum):
        // the rectangle is kept within the picture rather than lost.
        return e.rect().intersected(QRect(QPoint(0, 0), in.picture));
    }
    return e.rect();
}

QRect cropCutRect(const QRect& selection, QSize picture, QSize receiver, CropKind kind) {
    QRect cut = selection.normalized().intersected(QRect(QPoint(0, 0), picture));
    if (kind == CropKind::Palvo) {
        const int overWidth = cut.width() - receiver.width();
        const int overHeight = cut.height() - receiver.height();
        if (overWidth >= 1 && overWidth <= 9 && overHeight >= 1 && overHeight <= 9)
            cut.setSize(receiver);
    }
    return cut;
}

QImage cropPicture(const QImage& picture, const QRect& cut) {
    const QRect inside = cut.intersected(picture.rect());
    if (inside.isEmpty())
        return {};
    return picture.copy(inside);
}

CropSession::CropSession(CropKind kind, QSize picture, QSize receiver)
    : kind_(kind), picture_(picture), receiver_(receiver) {}

QRect CropSession::shape(const QRect& selection) {
    lastGood_ = shapeCropRect({selection, picture_, receiver_, kind_, grip_, lastGood_});
    return *lastGood_;
}

QRect CropSession::start(const QRect& placed) {
    lastGood_.reset();
    downRect_ = QRect(-1, -1, 0, 0);
    return shape(placed);
}

void CropSession::press(const QRect& selection) {
    pressed_ = true;
    lastSeen_.reset();
    downRect_ = selection;
    grip_ = gripPressed;
    changeCount_ = 0;
}

void CropSession::changing(const QRect& selection) {
    const int counted = changeCount_++;
    if (!pressed_ || lastSeen_ == selection)
        return;
    lastSeen_ = selection;
    if (counted < 2)
        return;
    grip_ = classifyCropDrag(downRect_, selection);
    (void)shape(selection);
}

QRect CropSession::release(const QRect& selection) {
    pressed_ = false;
    return shape(selection);
}

std::optional<QRect> CropSession::switchKind(CropKind kind, const QRect& current) {
    const auto placed = defaultCropSelection(kind, picture_, receiver_, current);
    if (!placed)
        return std::nullopt;
    kind_ = kind;
    lastGood_.reset();
    return shape(*placed);
}

} // namespace palvo
