#include "core/MyBitmaps.h"

TMyBitmap::TMyBitmap() = default;

TMyBitmap::~TMyBitmap() = default;
