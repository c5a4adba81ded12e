#pragma once

#include <cstdint>
#include <functional>

// Create mode's preview was cut again at a new size (a crop or a resize):
// the Make-a-Jigsaw window rebuilds its table of piece counts for it.
inline std::function<void(int32_t width, int32_t height)> OnPreviewCutSize;
