// Writes the large, highly compressed pictures of bench/prepare_memory.sh
// without ever holding them whole:
//
//   make_large_pictures DIR [SIDE]
//
// DIR/large.png: SIDE x SIDE (default 14000) RGB, blocks of colour with a
// gentle gradient, written row by row with libpng (about half a megabyte);
// DIR/large_rle.bmp: the same size as an 8-bit run-length coded BMP.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Writes two large test pictures of side × side pixels, a PNG and an 8-bit run-length BMP, without
// ever holding a decoded image. The PNG is filled one row at a time from channel(), whose value
// depends on the kBlock-pixel block and the column within it. The BMP stores one run per block per
// row. main writes the PNG first and skips the BMP if that fails.
constexpr int kBlock = 250;

// The mask wraps the value into 0..255, and within a block it changes only every 10 columns.
// Example: x=255, y=0, c=0 gives bx=1 and (255%250)/10=0, so the value is 37.
unsigned char channel(int x, int y, int c) {
    const int bx = x / kBlock;
    const int by = y / kBlock;
    return static_cast<unsigned char>((bx * 37 + by * 91 + c * 70 + (x % kBlock) / 10) & 0xFF);
}

bool writePng(const std::string& path, int side) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any later error, so the structs and the file are released and
    // false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // One row buffer of side*3 bytes is reused for every row, so memory grows with side rather
    // than its square.
    std::vector<png_byte> row(std::size_t(side) * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                row[std::size_t(x) * 3 + std::size_t(c)] = channel(x, y, c);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Success depends on fclose, so a write error that only shows up when the buffer is flushed
    // still fails.
    return std::fclose(file) == 0;
}

// Appends the low `bytes` bytes of v little-endian, so put(out, 40, 4) gives 40,0,0,0.
void put(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

bool writeRleBmp(const std::string& path, int side) {
    std::vector<unsigned char> pixels;
    // Each run is a count byte of at most 250, then a palette index. Side 14000 gives 56 runs per
    // row, and side 600 gives runs of 250, 250 and 100.
    for (int y = side - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < side; x += kBlock) {
            const int run = std::min(kBlock, side - x);
            pixels.push_back(static_cast<unsigned char>(run));
            pixels.push_back(
                static_cast<unsigned char>(((x / kBlock) * 7 + (y / kBlock) * 13) & 0xFF));
        }
        pixels.push_back(0);
        pixels.push_back(0); // end of line
    }
    pixels.push_back(0);
    pixels.push_back(1); // end of bitmap
    std::vector<unsigned char> out = {'B', 'M'};
    // The offset covers the 14-byte file header, the 40-byte info header and 256 four-byte palette
    // entries, which is 1078 bytes.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    put(out, offset + std::uint32_t(pixels.size()), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, 40, 4);
    put(out, std::uint32_t(side), 4);
    put(out, std::uint32_t(side), 4);
    put(out, 1, 2);
    put(out, 8, 2);
    put(out, 1, 4); // BI_RLE8
    put(out, std::uint32_t(pixels.size()), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, 256, 4);
    put(out, 0, 4);
    // BMP palette entries are blue, green, red, reserved. Entry i therefore has blue i*3, green
    // i*5 and red i*11, each taken mod 256.
    for (int i = 0; i < 256; ++i)
        put(out,
            std::uint32_t((i * 3) & 0xFF) | (std::uint32_t((i * 5) & 0xFF) << 8) |
                (std::uint32_t((i * 11) & 0xFF) << 16),
            4);
    out.insert(out.end(), pixels.begin(), pixels.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_large_pictures DIR [SIDE]\n");
        return 2;
    }
    const std::string dir = argv[1];
    // atoi returns 0 for text that is not a number, and the side < 1 check rejects it.
    const int side = argc > 2 ? std::atoi(argv[2]) : 14000;
    if (side < 1 || !writePng(dir + "/large.png", side) ||
        !writeRleBmp(dir + "/large_rle.bmp", side)) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
