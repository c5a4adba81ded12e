#include "engine/Jigsaw.h"

std::unique_ptr<TJigsaw> JigsawObj;

TJigsaw::TJigsaw() = default;

TJigsaw::~TJigsaw() = default;
