#pragma once

// Run-length coded piece sprites.
class TSprite {
public:
    TSprite() = default;
};
