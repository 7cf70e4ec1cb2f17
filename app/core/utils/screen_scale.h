#pragma once

#include <QSize>

// Scales sizes from the design size (390 × 844 logical pixels) to the
// window. Widths scale with the window width, heights with its height; text
// and radii scale by the smaller of the two so that text on a wide desktop
// window stays near its design size instead of growing with the width.
// Recomputed by the root window whenever it is resized.
class ScreenScale {
public:
    static constexpr QSize designSize{390, 844};

    static void setWindowSize(QSize size);
    static QSize windowSize();

    static double widthScale();
    static double heightScale();
    static double textScale();

    static int w(double designWidth);   // horizontal size
    static int h(double designHeight);  // vertical size
    static int sp(double designFontPx); // text size (never below 10 px)
    static int r(double designRadius);  // radii and square sizes
};
