#pragma once
// The random functions of the core that give math values. They belong with
// Core::RandomFloat but live at the math layer, which owns the value types.

#include "core/Core_Random.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Core {

// p + (q - p) r with one draw r for both coordinates.
Math::Vector2D RandomPoint(const Math::Vector2D& p, const Math::Vector2D& q);
// c1 + (c2 - c1) r per channel with one draw r for all four.
Math::Color RandomColor(const Math::Color& c1, const Math::Color& c2);

}  // namespace Core
