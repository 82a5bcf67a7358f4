#pragma once

// Pixel comparisons for pictures that went through a lossy codec or a
// scaler: each channel within a tolerance.

#include <QRgb>

#include <cstdlib>

namespace palvo::test {

inline bool near(QRgb a, QRgb b, int tolerance = 24) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace palvo::test
