#pragma once
// The display modes the desktop offers, indexed by colour depth, resolution
// and refresh rate, and the choice of the supported mode closest to a wanted one.

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace Renderer {

struct DisplayMode {
    int32_t width;
    int32_t height;
    int32_t colorBits;
    int32_t refreshRate;
};

class DisplayModes {
public:
    using Resolution = std::pair<uint32_t, uint32_t>;  // (width, height)

    // Enumerates the primary display's modes in the platform's order, indexes
    // them and, with diagnostics on, writes "\DisplayModes.txt".
    void Build();
    // Replaces the table with the given modes (the enumeration's second half).
    void Build(const std::vector<DisplayMode>& modes);

    // The mode the display runs now; a platform failure here is fatal.
    static DisplayMode GetCurrentDisplayMode();

    const std::vector<DisplayMode>& GetModes() const { return m_modes; }
    std::vector<uint32_t> GetColorDepths() const;
    // Looking up a depth or resolution the table lacks answers an empty list
    // and leaves the index as it was.
    std::vector<Resolution> GetResolutions(uint32_t colorBits) const;
    std::vector<uint32_t> GetRefreshRates(uint32_t colorBits, uint32_t width, uint32_t height) const;

    // The supported mode closest to the wanted one: colour depth first, then
    // resolution, then refresh rate, each the first not below the wanted value
    // or else the largest. With no mode at all the answer is zero-sized, which
    // the full-screen switch takes as "the desktop at its current size".
    DisplayMode FindClosestMode(const DisplayMode& wanted) const;

    // The diagnostic listing of the table, as written to "\DisplayModes.txt".
    void WriteListing(std::FILE* file) const;

private:
    std::vector<DisplayMode> m_modes;
    std::map<uint32_t, std::map<Resolution, std::set<uint32_t>>> m_index;
};

}  // namespace Renderer
