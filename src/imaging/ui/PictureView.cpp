/*
 * Shows a QImage inside a scroll area at a zoom given in percent. The scroll-bar ranges and the
 * conversions between view and picture coordinates all come from PictureLayout. Painting lays down
 * the background or a stretched backdrop, then the picture, then an optional selection frame with
 * eight grips and a darkened outside. At quality 2, when the picture is drawn smaller than its own
 * size, a Lanczos copy is built on a one-thread pool and handed back through a queued call; a
 * generation counter discards results that no longer apply. A left press either pans a picture
 * larger than the view or, in selecting mode, moves, resizes or redraws the selection in picture
 * pixels. Every press, move and release is also re-emitted with its picture position.
 */
#include "imaging/ui/PictureView.h"

#include "imaging/Resample.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace palvo {

namespace {

// The grips' face (orange) and the darkening of the outside of a selection.
const QColor kGripFace(0xF8, 0x98, 0x00);
// Black at alpha 110 of 255, so the picture outside the selection stays visible.
const QColor kDarken(0, 0, 0, 110);

// How far from an edge or corner a press still grabs it, in view pixels.
constexpr int kGrabReach = PictureView::kGripSize + 2;

} // namespace

// Mouse tracking lets moves with no button pressed reach mouseMoveEvent and pictureMouseMoved.
// Opaque painting matches paintEvent, which covers the whole viewport. A single thread means
// Lanczos jobs run one at a time.
PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateCursor();
    lanczosPool_.setMaxThreadCount(1);
}

// Bumping the generation makes a running or queued task give up. clear drops tasks that have not
// started, and waitForDone keeps any running task from outliving the view it captured.
PictureView::~PictureView() {
    ++lanczosGeneration_;
    lanczosPool_.clear();
    lanczosPool_.waitForDone();
}

// A new image invalidates the Lanczos cache, any pending request and any job in flight.
// Auto-shrink runs before updateScrollBars so the ranges use the new zoom, and the view then
// returns to the top-left.
void PictureView::setImage(const QImage& image) {
    image_ = image;
    scaled_ = QImage();
    scaledSource_ = 0;
    pendingSource_ = 0;
    ++lanczosGeneration_;
    selection_ = QRect();
    dragging_ = false;
    applyAutoShrink();
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateCursor();
    viewport()->update();
}

void PictureView::clear() {
    setImage(QImage());
}

PictureLayout PictureView::pictureLayout() const {
    return {image_.size(), viewport()->size(), zoom_};
}

QSize PictureView::viewSize() const {
    // The viewport size without scroll bars, so the auto-shrink fit does not depend on whether the
    // bars happen to be shown.
    return maximumViewportSize();
}

QPoint PictureView::scrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void PictureView::setScrollOffset(QPoint offset) {
    const QPoint clamped = pictureLayout().clampScroll(offset);
    horizontalScrollBar()->setValue(clamped.x());
    verticalScrollBar()->setValue(clamped.y());
}

QPointF PictureView::viewToPicture(QPointF point) const {
    return pictureLayout().viewToPicture(point, scrollOffset());
}

QPointF PictureView::pictureToView(QPointF point) const {
    return pictureLayout().pictureToView(point, scrollOffset());
}

void PictureView::setZoom(double percent) {
    if (percent <= 0)
        return;
    // Computed from the old zoom before zoom_ changes. updateScrollBars then runs before
    // setScrollOffset, because QScrollBar would otherwise clip the value to the old range.
    const QPoint scroll = pictureLayout().scrollKeepingCentre(scrollOffset(), percent);
    const bool changed = percent != zoom_;
    zoom_ = percent;
    updateScrollBars();
    setScrollOffset(scroll);
    updateCursor();
    viewport()->update();
    if (changed)
        Q_EMIT zoomChanged(zoom_);
}

void PictureView::setAutoShrink(bool on) {
    // Turning auto-shrink off keeps the current zoom; only turning it on refits.
    autoShrink_ = on;
    if (on) {
        applyAutoShrink();
        updateScrollBars();
        viewport()->update();
    }
}

void PictureView::applyAutoShrink() {
    if (!autoShrink_ || image_.isNull())
        return;
    const double z = shownPictureZoom(image_.size(), viewSize(), true);
    if (z != zoom_) {
        zoom_ = z;
        Q_EMIT zoomChanged(zoom_);
    }
}

// The page step is at least 1 even when the viewport has no width or height yet.
void PictureView::updateScrollBars() {
    const PictureLayout layout = pictureLayout();
    const QSize range = layout.scrollRange();
    horizontalScrollBar()->setRange(0, range.width());
    verticalScrollBar()->setRange(0, range.height());
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PictureView::setBackgroundColour(const QColor& colour) {
    if (colour == background_)
        return;
    background_ = colour;
    viewport()->update();
}

void PictureView::setBackdrop(const QImage& backdrop) {
    // Images sharing a cacheKey are the same data, so setting the same backdrop again skips the
    // repaint.
    if (backdrop.cacheKey() == backdrop_.cacheKey())
        return;
    backdrop_ = backdrop;
    viewport()->update();
}

void PictureView::setDisplayQuality(int quality) {
    // 0 draws nearest-neighbour, 1 draws smooth, 2 uses Lanczos when shrinking.
    quality_ = std::clamp(quality, 0, 2);
    viewport()->update();
}

void PictureView::setCrossCursor(bool on) {
    cross_ = on;
    updateCursor();
}

void PictureView::updateCursor() {
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Order of precedence: a pan in progress, then the cross for cross mode or selecting, then the
    // open hand when viewCursorFor reports the picture can be panned.
    if (dragging_ && !selecting_)
        shape = Qt::ClosedHandCursor;
    else if (cross_ || selecting_)
        shape = Qt::CrossCursor;
    else if (viewCursorFor(false, viewport()->size(), drawnSize()) == ViewCursor::OpenHand)
        shape = Qt::OpenHandCursor;
    viewport()->setCursor(shape);
}

void PictureView::setSelecting(bool on) {
    // Switching mode ends any drag, so a pan can never carry over into selecting or the other way
    // round.
    selecting_ = on;
    dragging_ = false;
    updateCursor();
    viewport()->update();
}

void PictureView::setDarkenOutside(bool on) {
    darken_ = on;
    viewport()->update();
}

void PictureView::setSelection(const QRect& rect) {
    // An empty rectangle clears the selection; a non-empty one is stored normalized.
    selection_ = rect.isEmpty() ? QRect() : rect.normalized();
    viewport()->update();
}

// ------------------------------------------------------------------ painting

const QImage& PictureView::lanczosImage(QSize drawn) {
    // Returns the cached copy when both the picture and the size match. While a job is pending it
    // returns a null image, so drawPicture falls back to bilinear drawing until the result
    // arrives.
    static const QImage none;
    const qint64 source = image_.cacheKey();
    if (scaledSource_ == source && scaledSize_ == drawn)
        return scaled_;
    // A repaint for the same request while its job is still running starts no second job.
    if (pendingSource_ == source && pendingSize_ == drawn)
        return none;
    pendingSource_ = source;
    pendingSize_ = drawn;
    // Each new request outdates every earlier job.
    const quint64 generation = ++lanczosGeneration_;
    // The picture is captured by value, so the task keeps its own QImage even if image_ is
    // replaced meanwhile.
    lanczosPool_.start([this, generation, picture = image_, drawn] {
        if (lanczosGeneration_.load() != generation)
            return;
        QImage scaled =
            resampleImage(picture, drawn.width(), drawn.height(), ResampleFilter::Lanczos3);
        // Checked again after the costly resample, so a stale result is not even posted.
        if (lanczosGeneration_.load() != generation)
            return;
        // The destructor waits for this task, so the view is still there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, scaled = std::move(scaled), key = picture.cacheKey(), drawn] {
                // Checked a third time on the GUI thread, because setImage or a newer request may
                // have arrived while the call was queued.
                if (lanczosGeneration_.load() != generation)
                    return;
                scaled_ = scaled;
                scaledSource_ = key;
                scaledSize_ = drawn;
                pendingSource_ = 0;
                viewport()->update();
            },
            Qt::QueuedConnection);
    });
    return none;
}

void PictureView::drawPicture(QPainter& painter, const QRect& target) {
    const QSize drawn = target.size();
    // At exactly the picture's own size it is drawn unscaled.
    if (drawn == image_.size()) {
        painter.drawImage(target.topLeft(), image_);
        return;
    }
    // Lanczos only pays when shrinking; enlarging draws bilinear.
    if (quality_ == 2 && drawn.width() <= image_.width() && drawn.height() <= image_.height()) {
        const QImage& scaled = lanczosImage(drawn);
        if (!scaled.isNull()) {
            painter.drawImage(target.topLeft(), scaled);
            return;
        }
    }
    // Only the visible part of the picture is scaled.
    const QRect visible = target.intersected(viewport()->rect());
    if (visible.isEmpty())
        return;
    const double sx = double(image_.width()) / drawn.width();
    const double sy = double(image_.height()) / drawn.height();
    const QRectF source((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                        visible.width() * sx, visible.height() * sy);
    // Quality 0 turns smoothing off and draws nearest-neighbour.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, quality_ != 0);
    painter.drawImage(QRectF(visible), image_, source);
}

void PictureView::drawSelection(QPainter& painter) {
    const PictureLayout layout = pictureLayout();
    const QPoint scroll = scrollOffset();
    const QRect view = layout.pictureToView(selection_, scroll);
    if (darken_) {
        QPainterPath outside;
        outside.addRect(QRect(layout.origin(scroll), layout.drawnSize()));
        QPainterPath inside;
        inside.addRect(view);
        // Only the drawn picture outside the selection is darkened, not the background around the
        // picture.
        painter.fillPath(outside.subtracted(inside), kDarken);
    }
    // A stroked rectangle spans its size plus the pen width, so shrinking it by one keeps the
    // outline on the selection's own view pixels.
    const QRect frame = view.adjusted(0, 0, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.drawRect(frame);
    // A white dash over solid black gives a black-and-white line that shows on any picture.
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(kGripFace);
    // Grips sit at the corners and the edge midpoints; the centre is skipped, which leaves eight
    // grips.
    const int xs[] = {frame.left(), frame.center().x(), frame.right()};
    const int ys[] = {frame.top(), frame.center().y(), frame.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1)
                continue;
            painter.drawRect(xs[col] - kGripSize / 2, ys[row] - kGripSize / 2, kGripSize,
                             kGripSize);
        }
    }
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (backdrop_.isNull()) {
        painter.fillRect(viewport()->rect(), background_);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(viewport()->rect(), backdrop_);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    if (image_.isNull())
        return;
    const PictureLayout layout = pictureLayout();
    // The picture's view rectangle for the current zoom and scroll; it may extend past the
    // viewport.
    const QRect target(layout.origin(scrollOffset()), layout.drawnSize());
    drawPicture(painter, target);
    if (hasSelection())
        drawSelection(painter);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Auto-shrink refits before the scroll ranges are rebuilt, so both use the new viewport size.
    applyAutoShrink();
    updateScrollBars();
    updateCursor();
    Q_EMIT viewResized();
}

void PictureView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch is 120; finer wheels add up to whole steps.
        wheelZoomRemainder_ += event->angleDelta().y();
        while (std::abs(wheelZoomRemainder_) >= 120) {
            const bool zoomIn = wheelZoomRemainder_ > 0;
            wheelZoomRemainder_ += zoomIn ? -120 : 120;
            Q_EMIT wheelZoomStep(zoomIn);
        }
        return;
    }
    // A notch scrolls the system's number of lines of the scroll bars' step.
    const int notch = QApplication::wheelScrollLines() * verticalScrollBar()->singleStep();
    QPoint delta =
        event->pixelDelta().isNull() ? event->angleDelta() * notch / 120 : event->pixelDelta();
    // Shift turns a purely vertical scroll into a horizontal one.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    // Subtracting makes a positive delta (wheel up) move the view towards the top.
    setScrollOffset(scrollOffset() - delta);
}

// Painting takes the scroll position straight from the scroll bars, so the deltas are ignored and
// a full repaint follows.
void PictureView::scrollContentsBy(int, int) {
    viewport()->update();
}

// ------------------------------------------------------------------ mouse

PictureView::Grab PictureView::grabAt(QPoint p) const {
    // Corners are tested before edges, and edges before the inside. An edge counts only within
    // reach of the selection's extent. The right and bottom edges are exclusive, so a
    // 10-pixel-wide selection starting at 0 has its right edge at 10.
    if (!hasSelection())
        return Grab::New;
    const QRect r = pictureLayout().pictureToView(selection_, scrollOffset());
    const int left = r.left();
    const int right = r.left() + r.width();
    const int top = r.top();
    const int bottom = r.top() + r.height();
    const bool nearLeft = std::abs(p.x() - left) <= kGrabReach;
    const bool nearRight = std::abs(p.x() - right) <= kGrabReach;
    const bool nearTop = std::abs(p.y() - top) <= kGrabReach;
    const bool nearBottom = std::abs(p.y() - bottom) <= kGrabReach;
    const bool withinX = p.x() >= left - kGrabReach && p.x() <= right + kGrabReach;
    const bool withinY = p.y() >= top - kGrabReach && p.y() <= bottom + kGrabReach;
    if (nearTop && nearLeft)
        return Grab::TopLeft;
    if (nearTop && nearRight)
        return Grab::TopRight;
    if (nearBottom && nearLeft)
        return Grab::BottomLeft;
    if (nearBottom && nearRight)
        return Grab::BottomRight;
    if (nearTop && withinX)
        return Grab::Top;
    if (nearBottom && withinX)
        return Grab::Bottom;
    if (nearLeft && withinY)
        return Grab::Left;
    if (nearRight && withinY)
        return Grab::Right;
    if (r.contains(p))
        return Grab::Move;
    return Grab::New;
}

QRect PictureView::clampToPicture(const QRect& rect) const {
    // Normalizes and then clips to the picture; a rectangle wholly outside the picture comes back
    // empty.
    return rect.normalized().intersected(QRect(QPoint(0, 0), image_.size()));
}

// The press state is recorded for either kind of drag. Panning starts only when the scroll range
// is non-null, that is when the picture overflows the view. The signal goes out for every button,
// with or without an image.
void PictureView::mousePressEvent(QMouseEvent* event) {
    const QPointF picture = viewToPicture(event->position());
    if (event->button() == Qt::LeftButton && !image_.isNull()) {
        pressView_ = event->position().toPoint();
        pressScroll_ = scrollOffset();
        pressPicture_ = picture;
        pressSelection_ = selection_;
        if (selecting_) {
            grab_ = grabAt(pressView_);
            dragging_ = true;
        } else if (!pictureLayout().scrollRange().isNull()) {
            dragging_ = true;
            updateCursor();
        }
    }
    Q_EMIT pictureMousePressed(event->button(), picture);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF picture = viewToPicture(event->position());
    if (dragging_ && !selecting_) {
        // The scroll moves against the pointer's travel since the press, so the picture follows
        // the pointer.
        setScrollOffset(pressScroll_ - (event->position().toPoint() - pressView_));
    } else if (dragging_ && selecting_) {
        const int dx = int(std::lround(picture.x() - pressPicture_.x()));
        const int dy = int(std::lround(picture.y() - pressPicture_.y()));
        int l = pressSelection_.left();
        int t = pressSelection_.top();
        // r and b are exclusive edges, one past the last pixel.
        int r = l + pressSelection_.width();
        int b = t + pressSelection_.height();
        switch (grab_) {
        case Grab::TopLeft:
            l += dx;
            t += dy;
            break;
        case Grab::Top:
            t += dy;
            break;
        case Grab::TopRight:
            r += dx;
            t += dy;
            break;
        case Grab::Left:
            l += dx;
            break;
        case Grab::Right:
            r += dx;
            break;
        case Grab::BottomLeft:
            l += dx;
            b += dy;
            break;
        case Grab::Bottom:
            b += dy;
            break;
        case Grab::BottomRight:
            r += dx;
            b += dy;
            break;
        case Grab::Move: {
            const int w = r - l;
            const int h = b - t;
            // Move keeps the size and stays inside the picture: a 300-wide selection on a
            // 1000-wide picture keeps its left edge within 0 to 700.
            l = std::clamp(l + dx, 0, std::max(0, image_.width() - w));
            t = std::clamp(t + dy, 0, std::max(0, image_.height() - h));
            r = l + w;
            b = t + h;
            break;
        }
        // A new rectangle runs from the press point to the current point.
        case Grab::New:
        case Grab::None:
            l = int(std::lround(pressPicture_.x()));
            t = int(std::lround(pressPicture_.y()));
            r = int(std::lround(picture.x()));
            b = int(std::lround(picture.y()));
            break;
        }
        // min and max let an edge dragged past its opposite flip the rectangle. The -1 turns
        // exclusive edges into inclusive corners, so l = r gives an empty rectangle.
        const QRect next = clampToPicture(QRect(QPoint(std::min(l, r), std::min(t, b)),
                                                QPoint(std::max(l, r) - 1, std::max(t, b) - 1)));
        // Empty results are ignored, so dragging can never leave an empty selection;
        // selectionChanging goes out only on a real change.
        if (next != selection_ && !next.isEmpty()) {
            selection_ = next;
            viewport()->update();
            Q_EMIT selectionChanging(selection_);
        }
    }
    Q_EMIT pictureMouseMoved(event->buttons(), picture);
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF picture = viewToPicture(event->position());
    // Only a left release ends a drag; selectionReleased is sent only in selecting mode, and
    // pictureMouseReleased goes out for every button.
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        if (selecting_)
            Q_EMIT selectionReleased(selection_);
        updateCursor();
    }
    Q_EMIT pictureMouseReleased(event->button(), picture);
}

} // namespace palvo
