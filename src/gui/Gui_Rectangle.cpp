/*
 * Implements rectangle intersection, texture-coordinate clipping and the file layout of both
 * rectangle types. Clip reuses Intersect to find the visible part, then moves each corner's pair
 * inward by the fraction cut from its sides, scaled by the texture span. Write and Read use one
 * fixed field order: four floats for a plain rectangle and twelve with texture pairs.
 */
#include "gui/Gui_Rectangle.h"

#include <algorithm>

namespace GUI {

bool NRectangle::Intersect(NRectangle& result, const NRectangle& a, const NRectangle& b) {
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::min(a.y + a.height, b.y + b.height);
    // For a (0, 0, 10, 10) and b (5, 5, 10, 10) this gives (5, 5, 5, 5); disjoint rectangles give
    // a negative width or height, which IsValid rejects.
    result = NRectangle(left, bottom, right - left, top - bottom);
    return result.IsValid();
}

void NRectangle::Write(Core::File& file) const {
    Core::WriteFloat(file, x);
    Core::WriteFloat(file, y);
    Core::WriteFloat(file, width);
    Core::WriteFloat(file, height);
}

void NRectangle::Read(Core::File& file) {
    Core::ReadFloat(file, x);
    Core::ReadFloat(file, y);
    Core::ReadFloat(file, width);
    Core::ReadFloat(file, height);
}

void TRectangle::SetDefaultPairs() {
    pairs[0] = {0.0f, 0.0f};
    pairs[1] = {1.0f, 0.0f};
    pairs[2] = {1.0f, 1.0f};
    pairs[3] = {0.0f, 1.0f};
}

void TRectangle::SetTextureCoordinates(int32_t corner, const Pair& pair) {
    // A corner outside 0..3 leaves every pair unchanged.
    if (corner >= 0 && corner < 4) pairs[corner] = pair;
}

TRectangle::Pair TRectangle::GetTextureCoordinates(int32_t corner) const {
    return corner >= 0 && corner < 4 ? pairs[corner] : Pair{0.0f, 0.0f};
}

bool TRectangle::Clip(TRectangle& result, const TRectangle& source, const NRectangle& clip) {
    NRectangle inside;
    // An invalid intersection also covers a source of width or height 0, so
    // the divisions below never see one.
    if (!NRectangle::Intersect(inside, source, clip)) return false;

    // du spans the bottom edge and dv the left edge; the same two spans scale the cuts at every
    // corner.
    const float du = source.pairs[1].u - source.pairs[0].u;
    const float dv = source.pairs[3].v - source.pairs[0].v;
    const float left = (inside.x - source.x) / source.width;
    const float bottom = (inside.y - source.y) / source.height;
    const float right = ((source.x + source.width) - (inside.x + inside.width)) / source.width;
    const float top = ((source.y + source.height) - (inside.y + inside.height)) / source.height;
    // Example: source (0, 0, 100, 50) with default pairs clipped by (25, 0, 50, 50) gives left and
    // right fractions of 0.25, so the pairs become (0.25, 0), (0.75, 0), (0.75, 1) and (0.25, 1).
    const float l = left * du;
    const float b = bottom * dv;
    const float r = right * du;
    const float t = top * dv;

    TRectangle cut(inside);
    cut.pairs[0] = {source.pairs[0].u + l, source.pairs[0].v + b};
    cut.pairs[1] = {source.pairs[1].u - r, source.pairs[1].v + b};
    cut.pairs[2] = {source.pairs[2].u - r, source.pairs[2].v - t};
    cut.pairs[3] = {source.pairs[3].u + l, source.pairs[3].v - t};
    // result is assigned only here, so a failed clip leaves it as it was.
    result = cut;
    return true;
}

void TRectangle::Write(Core::File& file) const {
    NRectangle::Write(file);
    for (const Pair& pair : pairs) {
        Core::WriteFloat(file, pair.u);
        Core::WriteFloat(file, pair.v);
    }
}

void TRectangle::Read(Core::File& file) {
    NRectangle::Read(file);
    // Reads the eight pair floats in the same order Write puts them after the rectangle.
    for (Pair& pair : pairs) {
        Core::ReadFloat(file, pair.u);
        Core::ReadFloat(file, pair.v);
    }
}

}  // namespace GUI
