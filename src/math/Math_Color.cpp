/*
 * Writes and reads a colour as four floats in r, g, b, a order through Core's float helpers; both
 * return the file for chaining.
 */
#include "math/Math_Color.h"

namespace Math {

Core::File& WriteColor(Core::File& file, const Color& colour) {
    Core::WriteFloat(file, colour.r);
    Core::WriteFloat(file, colour.g);
    Core::WriteFloat(file, colour.b);
    Core::WriteFloat(file, colour.a);
    return file;
}

Core::File& ReadColor(Core::File& file, Color& colour) {
    Core::ReadFloat(file, colour.r);
    Core::ReadFloat(file, colour.g);
    Core::ReadFloat(file, colour.b);
    Core::ReadFloat(file, colour.a);
    return file;
}

}  // namespace Math
