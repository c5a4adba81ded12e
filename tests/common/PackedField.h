#pragma once

// The file records are packed, so their fields may lie at any address, and
// binding a reference to such a field (as EXPECT_EQ and std::min do) is
// undefined behaviour. Tests compare a copy: EXPECT_EQ(packed(h.Seed), 77u).
template <typename T> constexpr T packed(T value)
{
    return value;
}
