#include "imaging/FrameFill.h"

#include "imaging/IEFunctions.h"
#include "imaging/Resample.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace palvo {

namespace {

// The blur is made on a picture this many times smaller than the frame each
// way and then enlarged smoothly: cheap, and no detail is left to show.
constexpr int kBlurReduction = 8;
// Three box passes of this radius (at the reduced size) come close to a
// Gaussian of about 4.5 reduced pixels, some 36 frame pixels.
constexpr int kBlurRadius = 4;
constexpr int kBlurPasses = 3;
// The margins' brightness, in 256ths: a little darker than the picture, so
// the picture itself stands out.
constexpr int kMarginBrightness = 192;

QImage asRgb888(const QImage& image) {
    return image.format() == QImage::Format_RGB888 ? image
                                                   : image.convertToFormat(QImage::Format_RGB888);
}

// Copies the part of the picture that lies inside the canvas, centred with
// truncated offsets (a picture larger than the canvas never comes from the
// fit, but costs nothing to guard).
void drawCentred(QImage& canvas, const QImage& picture) {
    const int width = canvas.width();
    const int height = canvas.height();
    const int left = (width - picture.width()) / 2;
    const int top = (height - picture.height()) / 2;
    const int x0 = std::max(0, -left);
    const int y0 = std::max(0, -top);
    const int w = std::min(picture.width() - x0, width - std::max(0, left));
    for (int y = y0; y < picture.height() && top + y < height; ++y) {
        std::memcpy(canvas.scanLine(top + y) + 3 * std::max(0, left),
                    picture.constScanLine(y) + 3 * x0, size_t(3 * std::max(0, w)));
    }
}

// One box pass along a line of count pixels, step bytes apart (3 channels),
// the end pixels repeated beyond the ends.
void boxLine(uchar* line, int count, qsizetype step, int radius, std::vector<int>& scratch) {
    scratch.assign(size_t(3 * count), 0);
    const int window = 2 * radius + 1;
    for (int c = 0; c < 3; ++c) {
        auto at = [&](int i) {
            return int(line[qsizetype(std::clamp(i, 0, count - 1)) * step + c]);
        };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            scratch[size_t(3 * i + c)] = (sum + window / 2) / window;
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            line[qsizetype(i) * step + c] = uchar(scratch[size_t(3 * i + c)]);
}

void blur(QImage& image) {
    std::vector<int> scratch;
    const qsizetype stride = image.bytesPerLine();
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            boxLine(image.scanLine(y), image.width(), 3, kBlurRadius, scratch);
        uchar* bits = image.bits();
        for (int x = 0; x < image.width(); ++x)
            boxLine(bits + 3 * qsizetype(x), image.height(), stride, kBlurRadius, scratch);
    }
}

void darken(QImage& image) {
    std::array<uchar, 256> table{};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uchar((v * kMarginBrightness + 128) >> 8);
    for (int y = 0; y < image.height(); ++y) {
        uchar* p = image.scanLine(y);
        for (int i = 0; i < 3 * image.width(); ++i)
            p[i] = table[p[i]];
    }
}

// The picture scaled to cover W × H (its middle kept), blurred and darkened.
QImage blurredCover(const QImage& picture, int width, int height) {
    const qint64 pw = picture.width();
    const qint64 ph = picture.height();
    QRect middle(0, 0, int(pw), int(ph));
    if (pw * height > ph * width) {
        const int w = int(std::clamp<qint64>((ph * width + height / 2) / height, 1, pw));
        middle = QRect(int(pw - w) / 2, 0, w, int(ph));
    } else {
        const int h = int(std::clamp<qint64>((pw * height + width / 2) / width, 1, ph));
        middle = QRect(0, int(ph - h) / 2, int(pw), h);
    }
    const int sw = std::max(1, (width + kBlurReduction - 1) / kBlurReduction);
    const int sh = std::max(1, (height + kBlurReduction - 1) / kBlurReduction);
    QImage small = asRgb888(
        picture.copy(middle).scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (small.isNull())
        return {};
    blur(small);
    darken(small);
    return asRgb888(small.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

QImage placeOnCanvas(const QImage& scaled, int width, int height, const QColor& background) {
    const QImage picture = asRgb888(scaled);
    if (picture.isNull())
        return {};
    const bool exact = picture.width() == width && picture.height() == height;
    const bool smaller = picture.width() < width && picture.height() < height;
    if (exact || smaller)
        return picture;
    QImage canvas(width, height, QImage::Format_RGB888);
    if (canvas.isNull())
        return {};
    canvas.fill(background);
    drawCentred(canvas, picture);
    return canvas;
}

QImage composeFrame(const QImage& fitted, int width, int height, const QColor& background,
                    MarginFill fill) {
    if (fill == MarginFill::BackgroundColour)
        return placeOnCanvas(fitted, width, height, background);
    const QImage picture = asRgb888(fitted);
    if (picture.isNull() || width <= 0 || height <= 0)
        return {};
    if (picture.width() == width && picture.height() == height)
        return picture;
    QImage canvas = blurredCover(picture, width, height);
    if (canvas.isNull() || canvas.size() != QSize(width, height))
        return {};
    drawCentred(canvas, picture);
    return canvas;
}

QImage receiverFrame(const QImage& picture, int width, int height, const QColor& background,
                     MarginFill fill) {
    if (picture.isNull() || width <= 0 || height <= 0)
        return {};
    QImage reduced = asRgb888(picture);
    const int factor = hintedReduction(reduced.width(), reduced.height(), 2 * width, 2 * height);
    if (factor > 1) {
        BoxReducer reducer(reduced.width(), reduced.height(), factor);
        for (int y = 0; y < reduced.height(); ++y)
            reducer.addRow(reduced.constScanLine(y));
        reduced = reducer.result();
        if (reduced.isNull())
            return {};
    }
    const QSize fitted =
        TIEFunctions::FitSize(reduced.width(), reduced.height(), width, height, true);
    const bool enlarging = reduced.width() < fitted.width() && reduced.height() < fitted.height();
    if (!enlarging && fitted != reduced.size())
        reduced = resampleImage(reduced, fitted.width(), fitted.height(), ResampleFilter::Lanczos3);
    return composeFrame(reduced, width, height, background, fill);
}

} // namespace palvo
