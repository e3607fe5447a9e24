/*
 * Checks what Core::String adds to its standard base: suffix tests, bounds-checked erase,
 * substring and character access, integer parsing, number formatting and byte widening. It also
 * checks conversion to and from standard strings, and that its buffers come from the memory pool.
 */
#include <gtest/gtest.h>

#include <climits>
#include <type_traits>

#include "core/Core_String.h"

using Core::String;

TEST(String, EndsWith) {
    struct Case {
        const char* text;
        const char* suffix;
        bool expected;
    } cases[] = {
        {"texture.PNG", ".PNG", true}, {"texture.PNG", ".png", false}, {"abc", "abc", true},
        {"abc", "", true},             {"", "", true},                 {"", "a", false},
        {"bc", "abc", false},          {"a\\b", "\\b", true},
    };
    // An empty suffix matches any text, including empty text, and the comparison is
    // case-sensitive.
    for (const Case& c : cases) EXPECT_EQ(String(c.text).EndsWith(c.suffix), c.expected) << c.text << " / " << c.suffix;
}

TEST(String, EraseOnlyWholeRangesInside) {
    struct Case {
        const char* text;
        int32_t position, count;
        const char* expected;
    } cases[] = {
        {"abcde", 1, 2, "ade"}, {"abcde", 2, 10, "abcde"}, {"abcde", 0, 5, ""},    {"abcde", 5, 1, "abcde"},
        {"abcde", 4, 1, "abcd"}, {"abcde", 1, 0, "abcde"}, {"abcde", 1, -1, "abcde"}, {"", 0, 1, ""},
        {"abcde", -1, 2, "abcde"}, {"abcde", 1, INT32_MAX, "abcde"},
    };
    // Erase changes the text only when the position is at least zero, the count is positive and
    // the whole range lies inside. {1, INT32_MAX} stays unchanged as well, since position plus
    // count is past the int32 range.
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.Erase(c.position, c.count), c.expected) << c.text << " " << c.position << "," << c.count;
    }
}

TEST(String, SubstringFromAndCharAt) {
    const String s("hello");
    EXPECT_EQ(s.SubstringFrom(0), "hello");
    EXPECT_EQ(s.SubstringFrom(3), "lo");
    // SubstringFrom gives an empty string, and CharAt gives '\0', for any index outside the text,
    // negative ones included.
    EXPECT_EQ(s.SubstringFrom(5), "");
    EXPECT_EQ(s.SubstringFrom(99), "");
    EXPECT_EQ(s.SubstringFrom(-1), "");
    EXPECT_EQ(s.CharAt(1), 'e');
    EXPECT_EQ(s.CharAt(5), '\0');
    EXPECT_EQ(s.CharAt(-1), '\0');
}

TEST(String, ToIntFollowsTheDecimalConversion) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42},   {"  -17abc", -17}, {"+8", 8},          {"abc", 0},         {"", 0},
        {"\t\n 9", 9}, {"- 5", 0},       {"007", 7},         {"12.9", 12},       {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},      {"99999999999999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    // Parsing skips leading whitespace, accepts one sign directly before the digits, stops at the
    // first non-digit and clamps overflow to INT32_MAX or INT32_MIN.
    for (const Case& c : cases) EXPECT_EQ(String(c.text).ToInt(), c.expected) << '"' << c.text << '"';
}

TEST(String, NumberFormatting) {
    EXPECT_EQ(Core::IntToString(-7), "-7");
    EXPECT_EQ(Core::IntToString(0), "0");
    EXPECT_EQ(Core::IntToString(INT32_MIN), "-2147483648");
    // Fixed notation with six decimals: 1.5 becomes 1.500000, and the largest float needs 39
    // integer digits plus the point and six decimals, 39 + 7 = 46 characters.
    EXPECT_EQ(Core::FloatToString(1.5f), "1.500000");
    EXPECT_EQ(Core::FloatToString(-0.25f), "-0.250000");
    EXPECT_EQ(Core::FloatToString(0.1f), "0.100000");
    EXPECT_EQ(Core::FloatToString(16777216.0f), "16777216.000000");
    // The largest float in fixed notation still fits.
    EXPECT_EQ(Core::FloatToString(3.4028234663852886e38f).size(), 39u + 7u);
}

TEST(String, ToWideWidensBytesAsSigned) {
    const String s("A\x7f\x80\xff");
    const std::u16string wide = s.ToWide();
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], 0x0041);
    EXPECT_EQ(wide[1], 0x007F);
    // Each char is sign-extended before widening, so 0x80 (-128) becomes 0xFF80 and 0xFF (-1)
    // becomes 0xFFFF.
    EXPECT_EQ(wide[2], 0xFF80);
    EXPECT_EQ(wide[3], 0xFFFF);
    static_assert(sizeof(std::u16string::value_type) == 2);
}

TEST(String, ConvertsToAndFromStandardStrings) {
    std::string standard = "path\\file";
    String s(standard);
    EXPECT_EQ(s.ToStd(), standard);
    String joined = s + ".png";  // operators of the base give strings back
    EXPECT_TRUE(joined.EndsWith(".png"));
    EXPECT_EQ(std::hash<String>()(String("x")), std::hash<String>()(String("x")));
}

TEST(String, StorageComesFromThePool) {
    static_assert(std::is_same_v<String::allocator_type, Core::PoolAllocator<char>>);
    // A buffer of capacity 3216 takes 3217 bytes, served by the pool's
    // 3584-byte class rather than an exact class of its own.
    EXPECT_FALSE(Core::MemoryPool::GetInstance().HasSizeClass(3217));
    // The terminator adds one byte, so capacity 3216 needs 3217 bytes. That rounds up to the
    // 3584-byte class, and no 3217 class appears before or after.
    String s(3216, 'x');
    EXPECT_EQ(s.capacity(), 3216u);
    EXPECT_FALSE(Core::MemoryPool::GetInstance().HasSizeClass(3217));
    EXPECT_TRUE(Core::MemoryPool::GetInstance().HasSizeClass(3584));
}
