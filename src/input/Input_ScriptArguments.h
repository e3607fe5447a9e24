#pragma once
// Reading the integer arguments of the input devices' script methods.

#include <lua.hpp>

#include <cmath>
#include <cstdint>

namespace Input {

// The number at index as an integer, truncated as the script library does;
// false when there is no argument. Values beyond the int32 range are clamped,
// so a wild number from a script names no key rather than wrapping onto one.
inline bool ReadIntegerArgument(lua_State* state, int index, int32_t& value) {
    if (lua_isnoneornil(state, index)) return false;
    double number = lua_tonumber(state, index);
    if (std::isnan(number)) number = 0.0;
    if (number < -2147483648.0) number = -2147483648.0;
    if (number > 2147483647.0) number = 2147483647.0;
    value = static_cast<int32_t>(number);
    return true;
}

}  // namespace Input
