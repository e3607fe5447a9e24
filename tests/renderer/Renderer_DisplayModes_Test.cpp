/*
 * Tests the display-mode index that DisplayModes::Build makes from a list of modes.
 * FindClosestMode picks colour depth first, then resolution, then refresh rate. The depth,
 * resolution and rate lookups return sorted lists and leave the index as it was, and WriteListing
 * writes an exact text layout. SplitExtensionString cuts an extension string at every single
 * space. Each case builds its own DisplayModes before querying it, so no case sees another's
 * state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_DisplayModes.h"

using Renderer::DisplayMode;
using Renderer::DisplayModes;

namespace {

// Compares all four fields, so the checks below can test whole modes at once.
bool operator==(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.colorBits == b.colorBits && a.refreshRate == b.refreshRate;
}

// Formats a mode as width x height x bits @ rate, for example 1280x720x32@60, so a failing case
// names both the mode it got and the one it expected.
std::string Describe(const DisplayMode& m) {
    return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.colorBits) + "@" +
           std::to_string(m.refreshRate);
}

// One table-driven case: the name printed on failure, the modes given to Build, the requested mode
// and the mode the search must return.
struct ClosestCase {
    const char* name;
    std::vector<DisplayMode> table;
    DisplayMode wanted;
    DisplayMode expected;
};

TEST(DisplayModes, FindClosestModeFollowsDepthThenResolutionThenRate) {
    // The list is unsorted and holds two rates for 1280x720 and for 1920x1080, so the cases depend
    // on the order Build gives the index and not on input order.
    const std::vector<DisplayMode> desktop = {
        {1024, 768, 32, 60}, {1280, 720, 32, 75}, {1280, 720, 32, 60},  {1280, 800, 32, 60},
        {1280, 1024, 32, 60}, {800, 600, 16, 60},  {1920, 1080, 32, 60}, {1920, 1080, 32, 144},
    };
    // Traced case: a request for 24 bits falls between 16 and 32, so depth 32 is taken. At 32
    // bits, width 800 is below every width, so the first resolution 1024x768 and its only rate 60
    // follow. In the width-beats-height case, no 1280-wide mode reaches height 1080, so the next
    // width, 1600x900, is taken. An empty table gives the all-zero mode.
    const std::vector<ClosestCase> cases = {
        {"every rate below: the largest", {{1280, 720, 32, 60}, {1280, 720, 32, 75}}, {1280, 720, 32, 85},
         {1280, 720, 32, 75}},
        {"same width, first height not below", {{1024, 768, 32, 60}, {1280, 800, 32, 60}, {1280, 1024, 32, 60}},
         {1280, 720, 32, 60}, {1280, 800, 32, 60}},
        {"exact mode", desktop, {1280, 720, 32, 60}, {1280, 720, 32, 60}},
        {"rate between two: the first not below", desktop, {1920, 1080, 32, 85}, {1920, 1080, 32, 144}},
        {"16 bits where 16 exists", desktop, {800, 600, 16, 60}, {800, 600, 16, 60}},
        {"depth between two: the next above", desktop, {800, 600, 24, 60}, {1024, 768, 32, 60}},
        {"16 bits on a 32-bit-only display", {{1280, 720, 32, 60}}, {640, 480, 16, 60}, {1280, 720, 32, 60}},
        {"64 bits: the largest depth", desktop, {800, 600, 64, 60}, {1024, 768, 32, 60}},
        {"wider than every resolution: the last", desktop, {2560, 1440, 32, 60}, {1920, 1080, 32, 60}},
        {"larger width beats a smaller height", {{1280, 1024, 32, 60}, {1600, 900, 32, 60}}, {1280, 1080, 32, 60},
         {1600, 900, 32, 60}},
        {"refresh 0 as Xvfb reports it", {{1280, 720, 24, 0}}, {1280, 720, 32, 85}, {1280, 720, 24, 0}},
        {"negative values compare as huge unsigned", desktop, {-1, 600, 32, 100}, {1920, 1080, 32, 144}},
        {"no mode at all: the desktop as it is", {}, {1280, 720, 32, 85}, {0, 0, 0, 0}},
    };
    // A fresh DisplayModes for each case, so no index carries over from an earlier table.
    for (const ClosestCase& c : cases) {
        DisplayModes modes;
        modes.Build(c.table);
        DisplayMode got = modes.FindClosestMode(c.wanted);
        EXPECT_TRUE(got == c.expected) << c.name << ": got " << Describe(got) << ", expected " << Describe(c.expected);
    }
}

TEST(DisplayModes, IndexIsSortedAndLookupsDoNotInsert) {
    DisplayModes modes;
    // Holds a duplicate 1280x720x32@60 and unsorted input, to check deduplication and ordering
    // together.
    modes.Build({{1280, 720, 32, 75}, {800, 600, 16, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 60}, {1024, 768, 32, 60}});
    EXPECT_EQ(modes.GetModes().size(), 5u);  // the vector keeps duplicates, the index does not
    EXPECT_EQ(modes.GetColorDepths(), (std::vector<uint32_t>{16, 32}));
    EXPECT_EQ(modes.GetResolutions(32),
              (std::vector<DisplayModes::Resolution>{{1024, 768}, {1280, 720}}));
    EXPECT_EQ(modes.GetRefreshRates(32, 1280, 720), (std::vector<uint32_t>{60, 75}));

    // Lookups of a missing depth, resolution or depth-resolution pair return empty lists rather
    // than failing.
    EXPECT_TRUE(modes.GetResolutions(8).empty());
    EXPECT_TRUE(modes.GetRefreshRates(32, 640, 480).empty());
    EXPECT_TRUE(modes.GetRefreshRates(24, 1280, 720).empty());
    // A looked-up depth that does not exist must not become an empty level
    // that a later search could pick.
    EXPECT_EQ(modes.GetColorDepths(), (std::vector<uint32_t>{16, 32}));
    // 64 bits is above both depths, so 32 is taken, then 1280x720 exactly and its rate 60, the
    // first not below 60.
    DisplayMode got = modes.FindClosestMode({1280, 720, 64, 60});
    EXPECT_TRUE(got == (DisplayMode{1280, 720, 32, 60})) << Describe(got);
}

// Each depth gets its own line. Under it, each resolution has width and height right-aligned in
// four columns around " X ", followed by its rates in ascending order, each followed by a space.
// So 75 and 60 given in that order are listed as 60 75.
TEST(DisplayModes, ListingHasTheDiagnosticLayout) {
    DisplayModes modes;
    modes.Build({{1920, 1080, 32, 60}, {800, 600, 16, 75}, {800, 600, 16, 60}});
    // A temporary file removed on close; rewinding is needed because WriteListing leaves the
    // position at the end.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    modes.WriteListing(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    EXPECT_EQ(text,
              "Color Bits    Resolution    Refresh Rates\n"
              "==========    ==========    =============\n"
              "16\n"
              "              800 X  600    60 75 \n"
              "32\n"
              "             1920 X 1080    60 \n");
}

// Only a trailing space adds no token; a doubled or leading space gives an empty token, and an
// empty string gives none.
TEST(ExtensionStrings, SplitAtSingleSpaces) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"GL_ARB_multitexture GL_EXT_fog_coord", {"GL_ARB_multitexture", "GL_EXT_fog_coord"}},
        {"A B ", {"A", "B"}},
        {"A  B", {"A", "", "B"}},
        {"", {}},
        {" A", {"", "A"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list;
        Renderer::SplitExtensionString(c.text, list);
        EXPECT_EQ(list, c.expected) << '"' << c.text << '"';
    }
    std::vector<std::string> list;
    // A null string leaves the list empty.
    Renderer::SplitExtensionString(nullptr, list);
    EXPECT_TRUE(list.empty());
    // Tokens are not limited to a fixed buffer.
    std::string longName(600, 'X');
    Renderer::SplitExtensionString((longName + " Y").c_str(), list);
    // ASSERT stops the test before list[0] is read if the size is wrong.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], longName);
}

}  // namespace
