/*
 * Keeps the last window size in a file-local QSize and derives rounded sizes from its ratios to
 * the design size. The size starts at the design size, so every scale is 1 until the first resize.
 */
#include "core/utils/screen_scale.h"

#include <algorithm>
#include <cmath>

namespace {
QSize g_windowSize = ScreenScale::designSize;
}

void ScreenScale::setWindowSize(QSize size)
{
    // A size with a zero or negative side is ignored, so no scale ever becomes 0 and there is no
    // division by zero.
    if (size.width() > 0 && size.height() > 0)
        g_windowSize = size;
}

QSize ScreenScale::windowSize() { return g_windowSize; }

double ScreenScale::widthScale() { return double(g_windowSize.width()) / designSize.width(); }
double ScreenScale::heightScale() { return double(g_windowSize.height()) / designSize.height(); }
// For example, a 1170 × 844 window gives a width scale of 3 and a height scale of 1, so text
// scales by 1.
double ScreenScale::textScale() { return std::min(widthScale(), heightScale()); }

int ScreenScale::w(double designWidth) { return int(std::lround(designWidth * widthScale())); }
int ScreenScale::h(double designHeight) { return int(std::lround(designHeight * heightScale())); }
// Rounded to the nearest pixel, then raised to at least 10: design 8 px at scale 1 gives 10.
int ScreenScale::sp(double designFontPx) { return std::max(10, int(std::lround(designFontPx * textScale()))); }
int ScreenScale::r(double designRadius) { return int(std::lround(designRadius * textScale())); }
