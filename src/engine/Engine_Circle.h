#pragma once
// A scene node that draws a circle's outline as line segments in the node's
// x-y plane, centred on its origin.

#include <cstdint>

#include "engine/Engine_Lines.h"

namespace Engine {

class Circle : public SegmentNode {
public:
    // The outline of that radius with the given step in whole degrees; colour
    // white at full opacity.
    Circle(float radius, int32_t stepDegrees);
    Circle(const Circle& other);

    Core::Object* CreateInstance() override;

    // Replaces the points with segments from angle 0 in steps of stepDegrees
    // while the angle stays within 360; the first segment runs from (r, 0, 0)
    // to itself. A step of 0 or below gives no outline (it would never end).
    void BuildOutline(float radius, int32_t stepDegrees);
};

}  // namespace Engine
