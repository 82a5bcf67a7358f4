/*
 * Resamples 24-bit RGB pictures with separable fixed-point filters, and reduces pictures by whole
 * factors while their rows stream in. resampleImage converts to RGB888, runs a vertical pass
 * (resampleRows with weights from makeContributions), then does the horizontal pass by
 * transposing, running the same vertical pass and transposing back. The None filter goes to
 * nearest-neighbour sampling instead. hintedReduction picks the factor a loader may hand to
 * BoxReducer, which sums each band of rows into one row of 64-bit sums and writes their rounded
 * means into its result once the band is complete.
 */
#include "imaging/Resample.h"

#include "imaging/ImageFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace palvo {

namespace {

// A weight of 1.0 is 16384; a full-white sum of 255 x 16384 = 4,177,920 leaves ample room in a
// 32-bit accumulator even with Lanczos overshoot.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// sinc(x) x sinc(x / 3) written out as 3 sin(pi x) sin(pi x / 3) / (pi x)^2; near zero it returns
// the limit 1, and from 3 outwards 0.
double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-9) {
        return 1.0;
    }
    if (x >= 3.0) {
        return 0.0;
    }
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// For example, x = 0.25 gives 0.75 and x = -1.5 gives 0.
double triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// For each output position: the first source index and fixed-point weights
// that sum to exactly kWeightOne.
struct Contributions {
    // The first contributing source index for each output; count holds the number of taps and
    // weights holds them at a stride of maxCount.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::int32_t> weights; // count[i] weights per output, padded to maxCount
    int maxCount = 0;
};

Contributions makeContributions(int source, int target, ResampleFilter filter) {
    const double scale = double(source) / double(target);
    const double support = filter == ResampleFilter::Lanczos3 ? 3.0 : 1.0;
    // The kernel is widened only when shrinking: 1000 -> 250 gives scale 4, so a Lanczos radius of
    // 12 and maxCount 25; enlarging keeps the kernel's own width.
    const double widen = std::max(1.0, scale);
    const double radius = support * widen;
    Contributions c;
    c.maxCount = int(std::ceil(radius)) * 2 + 1;
    c.first.resize(std::size_t(target));
    c.count.resize(std::size_t(target));
    c.weights.assign(std::size_t(target) * std::size_t(c.maxCount), 0);
    std::vector<double> w(std::size_t(c.maxCount));
    for (int i = 0; i < target; ++i) {
        // Output pixel i is centred at (i + 0.5) x scale in source coordinates, and source pixel s
        // at s + 0.5. With scale 4, output 0 centres at 2.0, giving lo = 0 and hi = 14.
        const double centre = (i + 0.5) * scale;
        int lo = std::max(0, int(std::floor(centre - radius)));
        int hi = std::min(source, int(std::ceil(centre + radius)));
        // This keeps the taps within the padded stride of maxCount.
        hi = std::min(hi, lo + c.maxCount);
        double sum = 0.0;
        for (int s = lo; s < hi; ++s) {
            // Dividing by widen stretches the kernel over the larger source footprint.
            const double x = (s + 0.5 - centre) / widen;
            const double v = filter == ResampleFilter::Lanczos3 ? lanczos3(x) : triangle(x);
            w[std::size_t(s - lo)] = v;
            sum += v;
        }
        // Drop zero weights at both ends.
        while (lo < hi - 1 && w[0] == 0.0) {
            std::rotate(w.begin(), w.begin() + 1, w.end());
            ++lo;
        }
        while (hi - 1 > lo && w[std::size_t(hi - 1 - lo)] == 0.0) {
            --hi;
        }
        // The nearest source pixel with weight 1 keeps every output defined.
        if (sum == 0.0) {
            // Cannot happen for these kernels; guard anyway with the nearest pixel.
            lo = std::clamp(int(centre), 0, source - 1);
            hi = lo + 1;
            w[0] = sum = 1.0;
        }
        c.first[std::size_t(i)] = lo;
        c.count[std::size_t(i)] = hi - lo;
        std::int32_t* out = &c.weights[std::size_t(i) * std::size_t(c.maxCount)];
        std::int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < hi - lo; ++k) {
            // Rounding can leave the total a few units off; the difference goes to the largest
            // weight so that a flat area keeps its exact value. Three thirds give 5461 each, total
            // 16383, and the largest gets the missing 1.
            out[k] = std::int32_t(std::lround(w[std::size_t(k)] / sum * kWeightOne));
            total += out[k];
            if (out[k] > out[largest]) {
                largest = k;
            }
        }
        out[largest] += kWeightOne - total; // exact unity gain
    }
    return c;
}

inline std::uint8_t clampToByte(std::int32_t v) {
    // Half a unit is added before the shift to round to nearest: 128 x 16384 + 8192 gives 128.
    // Lanczos lobes can push results below 0 or above 255, hence the clamp.
    v = (v + (1 << (kWeightBits - 1))) >> kWeightBits;
    return std::uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The two passes are compiled for AVX2 as well, chosen at run time: the
// 32-bit multiplies they are made of are four times wider there.
#define PALVO_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]

// Vertical pass: every output row is a weighted sum of whole source rows
// (contiguous bytes, which the compiler vectorises).
PALVO_VECTOR_CLONES void resampleRows(const QImage& src, QImage& dst, const Contributions& c) {
    // A row is handled as plain bytes; R, G and B are filtered alike because one output row uses
    // the same weights at every byte.
    const int rowBytes = src.width() * 3;
    // One accumulator serves all output rows; it is cleared at the start of each.
    std::vector<std::int32_t> acc(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < dst.height(); ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const std::int32_t* w = &c.weights[std::size_t(y) * std::size_t(c.maxCount)];
        const int first = c.first[std::size_t(y)];
        // first + taps never passes the source height, because makeContributions caps hi at the
        // source size.
        const int taps = c.count[std::size_t(y)];
        std::int32_t* a = acc.data();
        int k = 0;
        // Four rows at a time: a quarter of the accumulator traffic.
        for (; k + 4 <= taps; k += 4) {
            const std::uint8_t* r0 = src.constScanLine(first + k);
            const std::uint8_t* r1 = src.constScanLine(first + k + 1);
            const std::uint8_t* r2 = src.constScanLine(first + k + 2);
            const std::uint8_t* r3 = src.constScanLine(first + k + 3);
            const std::int32_t w0 = w[k], w1 = w[k + 1], w2 = w[k + 2], w3 = w[k + 3];
            for (int x = 0; x < rowBytes; ++x) {
                a[x] += w0 * r0[x] + w1 * r1[x] + w2 * r2[x] + w3 * r3[x];
            }
        }
        for (; k < taps; ++k) {
            const std::uint8_t* row = src.constScanLine(first + k);
            const std::int32_t weight = w[k];
            for (int x = 0; x < rowBytes; ++x) {
                a[x] += weight * row[x];
            }
        }
        // Each accumulated value is scaled back from fixed point and clamped into the output row.
        std::uint8_t* out = dst.scanLine(y);
        for (int x = 0; x < rowBytes; ++x) {
            out[x] = clampToByte(acc[std::size_t(x)]);
        }
    }
}

// Swaps rows and columns, in tiles that stay in the cache.
QImage transposed(const QImage& src) {
    // The destination's width is the source's height and the reverse.
    QImage dst(src.height(), src.width(), QImage::Format_RGB888);
    if (dst.isNull()) {
        return dst;
    }
    // A 32 x 32 tile reads 96 bytes from each source row and writes into 32 destination rows, so
    // both stay cached.
    constexpr int kTile = 32;
    std::uint8_t* bits = dst.bits();
    const std::size_t stride = std::size_t(dst.bytesPerLine());
    for (int y0 = 0; y0 < src.height(); y0 += kTile) {
        for (int x0 = 0; x0 < src.width(); x0 += kTile) {
            const int y1 = std::min(src.height(), y0 + kTile);
            const int x1 = std::min(src.width(), x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* in = src.constScanLine(y) + std::size_t(x0) * 3;
                for (int x = x0; x < x1; ++x, in += 3) {
                    // Source pixel (x, y) lands at row x, column y.
                    std::uint8_t* out = bits + std::size_t(x) * stride + std::size_t(y) * 3;
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                }
            }
        }
    }
    return dst;
}

QImage resampleNearest(const QImage& src, int width, int height) {
    QImage dst(width, height, QImage::Format_RGB888);
    if (dst.isNull()) {
        return dst;
    }
    std::vector<int> xs(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // (2x + 1) x srcWidth / (2 x width) is the floor of (x + 0.5) x srcWidth / width, in
        // 64-bit integers. From 4 pixels to 3 this picks columns 0, 2 and 3.
        xs[std::size_t(x)] =
            std::min(src.width() - 1, int((std::int64_t(x) * 2 + 1) * src.width() / (2 * width)));
    }
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(src.height() - 1,
                                int((std::int64_t(y) * 2 + 1) * src.height() / (2 * height)));
        const std::uint8_t* in = src.constScanLine(sy);
        std::uint8_t* out = dst.scanLine(y);
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t* p = in + std::size_t(xs[std::size_t(x)]) * 3;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    }
    return dst;
}

} // namespace

QImage resampleImage(const QImage& image, int width, int height, ResampleFilter filter) {
    if (image.isNull() || width <= 0 || height <= 0) {
        return {};
    }
    const QImage src = toRgb24(image);
    if (src.isNull()) {
        return {};
    }
    if (filter == ResampleFilter::None) {
        return resampleNearest(src, width, height);
    }
    // With the height unchanged rows stays src, a shared QImage, and no vertical pass runs.
    QImage rows = src;
    if (height != src.height()) {
        rows = QImage(src.width(), height, QImage::Format_RGB888);
        if (rows.isNull()) {
            return {};
        }
        resampleRows(src, rows, makeContributions(src.height(), height, filter));
    }
    // With the width unchanged the vertical result is final, or src itself when neither side
    // changed.
    if (width == src.width()) {
        return rows;
    }
    // The horizontal pass runs as a vertical one on the transposed picture:
    // whole rows of bytes vectorise, pixels of three bytes do not.
    const QImage across = transposed(rows);
    // The transposed pass changes the row count from the source width to the target width;
    // transposing back gives width x height.
    QImage turned(height, width, QImage::Format_RGB888);
    if (across.isNull() || turned.isNull()) {
        return {};
    }
    resampleRows(across, turned, makeContributions(src.width(), width, filter));
    QImage dst = transposed(turned);
    // The final transpose may fail for lack of memory, which gives a null image.
    return dst.isNull() ? QImage() : dst;
}

} // namespace palvo

namespace palvo {

// For 4000 x 3000 with a 500 x 500 hint: scale = min(0.25, 0.333, 1) = 0.25, cover gives 1000 and
// 750, and k = min(4, 4) = 4, a 1000 x 750 picture that covers the fit into 1000 x 1000.
int hintedReduction(int width, int height, int widthHint, int heightHint) {
    if (width <= 0 || height <= 0 || widthHint <= 0 || heightHint <= 0) {
        return 1;
    }
    // The 1.0 term means a hint larger than the picture gives a factor of 1.
    const double scale = std::min({2.0 * widthHint / width, 2.0 * heightHint / height, 1.0});
    const auto cover = [scale](int side) {
        return std::max(1.0, std::floor(double(side) * scale));
    };
    double k = std::min(std::floor(width / cover(width)), std::floor(height / cover(height)));
    // A side of two pixels or more keeps at least two.
    k = std::min(k, double(std::max(1, std::min(width, height) - 1)));
    return std::max(1, int(k));
}

// Negative sides become 0 and the factor at least 1; output sides round up, so 10 pixels by 4 give
// 3. An empty side leaves result_ null, and addRow then ignores all rows.
BoxReducer::BoxReducer(int width, int height, int factor)
    : width_(std::max(0, width)), height_(std::max(0, height)), factor_(std::max(1, factor)) {
    const int outWidth = (width_ + factor_ - 1) / factor_;
    const int outHeight = (height_ + factor_ - 1) / factor_;
    if (outWidth > 0 && outHeight > 0) {
        result_ = QImage(outWidth, outHeight, QImage::Format_RGB888);
        sums_.assign(std::size_t(outWidth) * 3, 0);
    }
}

void BoxReducer::addRow(const uchar* rgb) {
    // Rows beyond the height, or any row when no result could be made, are dropped.
    if (result_.isNull() || row_ >= height_) {
        return;
    }
    std::uint64_t* sum = sums_.data();
    // Blocks of factor pixels are summed into their column; the last block may be narrower, so a
    // width of 10 by 4 gives blocks of 4, 4 and 2.
    for (int x = 0; x < width_; x += factor_, sum += 3) {
        const int end = std::min(width_, x + factor_);
        std::uint64_t r = 0;
        std::uint64_t g = 0;
        std::uint64_t b = 0;
        for (const uchar* p = rgb + std::size_t(x) * 3; p < rgb + std::size_t(end) * 3; p += 3) {
            r += p[0];
            g += p[1];
            b += p[2];
        }
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
    }
    ++row_;
    ++rowsInBand_;
    // A band closes after factor rows, or earlier at the last source row, which makes the bottom
    // band shorter.
    if (rowsInBand_ == factor_ || row_ == height_) {
        emitRow();
    }
}

void BoxReducer::emitRow() {
    // (row_ - 1) / factor_ is the output row of the row just added: the 10th row with factor 4
    // writes output row 2.
    uchar* out = result_.scanLine((row_ - 1) / factor_);
    const int outWidth = result_.width();
    for (int i = 0; i < outWidth; ++i) {
        // The mean divides by the pixels actually summed: an edge block of 2 columns x 2 rows has
        // count 4, so a sum of 510 gives (510 + 2) / 4 = 128.
        const auto columns = std::uint64_t(std::min(factor_, width_ - i * factor_));
        const std::uint64_t count = columns * std::uint64_t(rowsInBand_);
        for (int c = 0; c < 3; ++c) {
            std::uint64_t& s = sums_[std::size_t(i) * 3 + std::size_t(c)];
            out[i * 3 + c] = uchar((s + count / 2) / count);
            // The sums are cleared so the next band starts from zero.
            s = 0;
        }
    }
    rowsInBand_ = 0;
}

} // namespace palvo
