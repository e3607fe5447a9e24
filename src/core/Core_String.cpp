/*
 * Adds bounds-checked helpers over the string's own storage. Each helper returns an empty or
 * unchanged result, instead of failing, when an index or range falls outside the text.
 */
#include "core/Core_String.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace Core {

// Skips leading whitespace, reads one optional sign, then digits up to the first non-digit. Text
// with no digits yields 0.
int32_t String::ToInt() const {
    size_t i = 0;
    const size_t n = size();
    while (i < n && std::isspace(static_cast<unsigned char>((*this)[i]))) ++i;
    bool negative = false;
    if (i < n && ((*this)[i] == '+' || (*this)[i] == '-')) {
        negative = (*this)[i] == '-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once beyond the 32-bit range, so
    // a long run of digits neither overflows nor wraps.
    int64_t value = 0;
    while (i < n && (*this)[i] >= '0' && (*this)[i] <= '9') {
        // Once value passes 2147483648 it stops growing, so it can peak near 21474836489 and still
        // fit in 64 bits. "-2147483648" still reaches INT32_MIN exactly.
        if (value <= static_cast<int64_t>(INT32_MAX) + 1) value = value * 10 + ((*this)[i] - '0');
        ++i;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

char String::CharAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= size()) return '\0';
    return (*this)[static_cast<size_t>(index)];
}

bool String::EndsWith(const String& suffix) const {
    if (suffix.size() > size()) return false;
    return compare(size() - suffix.size(), suffix.size(), suffix) == 0;
}

String& String::Erase(int32_t position, int32_t count) {
    if (empty() || count <= 0 || position < 0) return *this;
    const int64_t length = static_cast<int64_t>(size());
    // A range that runs past the end is refused rather than trimmed: with length 5, position 3 and
    // count 3, the string is left unchanged.
    if (position >= length || static_cast<int64_t>(position) + count > length) return *this;
    erase(static_cast<size_t>(position), static_cast<size_t>(count));
    return *this;
}

String String::SubstringFrom(int32_t position) const {
    // A negative position counts as past the end, as an unsigned index would.
    if (position < 0 || static_cast<size_t>(position) >= size()) return String();
    return String(substr(static_cast<size_t>(position)));
}

std::u16string String::ToWide() const {
    std::u16string wide;
    wide.reserve(size());
    for (char c : *this) {
        // Each byte is sign-extended, so a byte above 0x7F, such as 0xE9, becomes 0xFFE9.
        wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
    }
    return wide;
}

String IntToString(int32_t value) {
    char buffer[16];
    // Sixteen bytes hold the longest result, "-2147483648" (11 characters plus the terminator).
    int n = std::snprintf(buffer, sizeof buffer, "%i", static_cast<int>(value));
    return String(buffer, static_cast<size_t>(n));
}

String FloatToString(float value) {
    // FLT_MAX in fixed notation takes 39 digits plus six decimals.
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    if (n < 0) return String();
    // If snprintf reports more than fits, the length is cut to what the buffer actually holds.
    if (static_cast<size_t>(n) >= sizeof buffer) n = sizeof buffer - 1;
    return String(buffer, static_cast<size_t>(n));
}

}  // namespace Core
