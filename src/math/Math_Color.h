#pragma once
// A colour of four float channels, red, green, blue and alpha, each 0 to 1.

#include "core/Core_File.h"

namespace Math {

class Color {
public:
    float r, g, b, a;

    Color() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

// r, g, b, a, 4 bytes each.
Core::File& WriteColor(Core::File& file, const Color& colour);
Core::File& ReadColor(Core::File& file, Color& colour);

}  // namespace Math
