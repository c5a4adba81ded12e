/*
 * Shrinks a picture size, keeping its proportions, until the board limits on each side and on the
 * area accept it.
 */
#include "engine/JigLimits.h"

#include <algorithm>
#include <cmath>

QSize JigFitPictureSize(QSize size)
{
    const int32_t width = size.width();
    const int32_t height = size.height();
    if (width < 1 || height < 1)
        return {};
    if (JigBoardSizeFits(width, height))
        return size;
    // The smallest of the three factors is used, so that the tightest limit governs.
    const double factor = std::min({double(maxBoardSidePixels) / width, double(maxBoardSidePixels) / height,
                                    std::sqrt(double(maxBoardAreaPixels) / (double(width) * height))});
    // Rounding down keeps both sides and the area within the limits.
    auto fitted = QSize(int32_t(std::floor(width * factor)), int32_t(std::floor(height * factor)));
    // If floating-point rounding still leaves the size too large, both sides are reduced by one
    // pixel at a time.
    while (fitted.width() >= 1 && fitted.height() >= 1 && !JigBoardSizeFits(fitted.width(), fitted.height()))
        fitted -= QSize(1, 1);
    // An empty size means that no size of 1 pixel or more fits.
    return JigBoardSizeFits(fitted.width(), fitted.height()) ? fitted : QSize();
}
