#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace palvo {

// Resampling of 24-bit RGB pictures (any other format is converted first).
// The filters are separable; when shrinking, the kernel is widened by the
// reduction factor so every source pixel contributes (no aliasing).
enum class ResampleFilter {
    None,       // nearest neighbour
    FastLinear, // triangle (bilinear) kernel
    Lanczos3,   // windowed sinc, three lobes
};

// A null image when the target size is not positive or memory is short.
[[nodiscard]] QImage resampleImage(const QImage& image, int width, int height,
                                   ResampleFilter filter);

} // namespace palvo

namespace palvo {

// The whole-number reduction a hinted load may make while it reads: the
// largest k for which the picture reduced by k (sides rounded up) still
// covers the picture fitted into twice the hint box, so the resampling that
// follows has at least twice the pixels it produces. 1 without usable hints.
[[nodiscard]] int hintedReduction(int width, int height, int widthHint, int heightHint);

// Reduces a picture by a whole factor as its rows arrive, top to bottom:
// each output pixel is the rounded mean of its k x k block (fewer at the
// right and bottom edges). Only one output row of sums is kept besides the
// result, so the memory follows the output size.
class BoxReducer {
public:
    BoxReducer(int width, int height, int factor);
    // The next source row: width pixels of RGB888.
    void addRow(const uchar* rgb);
    // True once every source row was given.
    [[nodiscard]] bool complete() const { return row_ == height_; }
    // Format_RGB888 of ceil(width / k) x ceil(height / k); null when the
    // memory could not be had.
    [[nodiscard]] QImage& result() { return result_; }

private:
    void emitRow();

    int width_;
    int height_;
    int factor_;
    int row_ = 0;
    int rowsInBand_ = 0;
    std::vector<std::uint64_t> sums_;
    QImage result_;
};

} // namespace palvo
