#pragma once
// The engine's text type: a byte string whose heap storage comes from the
// engine's allocator, with the few operations the engine adds, and the
// number-to-text conversions of the heads-up display and the level editor.

#include <cstddef>
#include <cstdint>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>

#include "core/Core_MemoryPool.h"

namespace Core {

// Every Core::String keeps its bytes in the memory pool; the buffer (capacity
// + 1 bytes) is taken and given back in the adaptor's class for that size.
using StringAllocator = PoolAllocator<char>;
using StringBase = std::basic_string<char, std::char_traits<char>, StringAllocator>;

class String : public StringBase {
public:
    using StringBase::StringBase;
    String() = default;
    String(const String&) = default;
    String(String&&) noexcept = default;
    String(const StringBase& other) : StringBase(other) {}
    String(StringBase&& other) noexcept : StringBase(std::move(other)) {}
    String(std::string_view text) : StringBase(text.data(), text.size()) {}
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;
    String& operator=(const char* text) {
        StringBase::operator=(text);
        return *this;
    }
    String& operator=(std::string_view text) {
        assign(text.data(), text.size());
        return *this;
    }

    // The C library's decimal conversion: leading blanks, an optional sign,
    // digits up to the first non-digit; 0 without digits. Values beyond the
    // 32-bit range saturate.
    int32_t ToInt() const;
    // The byte at index; 0 for an index outside the string.
    char CharAt(int32_t index) const;
    // Byte-wise; an empty suffix matches, a longer one never does.
    bool EndsWith(const String& suffix) const;
    // Removes count bytes at position only when the whole range lies inside
    // the string; otherwise the string stays as it is.
    String& Erase(int32_t position, int32_t count);
    // The bytes from position to the end; empty at or past the end.
    String SubstringFrom(int32_t position) const;
    // One 16-bit unit per byte, each byte widened as a signed value.
    std::u16string ToWide() const;
    // A copy in the standard library's own string type, for the OS layer.
    std::string ToStd() const { return std::string(data(), size()); }
};

// Comparison with the standard library's strings (from the OS layer and
// tools); limited to exactly std::string so literals keep the usual overloads.
template <class S>
    requires std::same_as<S, std::string>
bool operator==(const String& a, const S& b) {
    return std::string_view(a.data(), a.size()) == std::string_view(b);
}

// "%i" in the C locale.
String IntToString(int32_t value);
// The value as a double with "%f" in the C locale: six decimals.
String FloatToString(float value);

}  // namespace Core

template <>
struct std::hash<Core::String> {
    size_t operator()(const Core::String& s) const noexcept {
        return std::hash<std::string_view>()(std::string_view(s.data(), s.size()));
    }
};
