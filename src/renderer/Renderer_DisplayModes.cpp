/*
 * Builds a three-level index from colour depth to resolution to refresh rates, taken from the
 * platform's enumeration or from a given list, and answers queries from it. Each Build replaces
 * the previous table. Because std::map and std::set keep keys sorted and unique, every listing is
 * ascending with repeated modes merged, and FindClosestMode's searches depend on that order.
 */
#include "renderer/Renderer_DisplayModes.h"

#include <iterator>

#include "os/OS_Display.h"
#include "renderer/Renderer_Diagnostics.h"
#include "pal/PAL_Error.h"

namespace Renderer {

void DisplayModes::Build() {
    std::vector<DisplayMode> modes;
    OS::DisplayModeInfo info;
    // Asks for positions 0, 1, 2 and so on until the platform reports no mode at a position.
    for (int32_t i = 0; OS::GetDisplayMode(i, info); ++i) {
        modes.push_back({info.width, info.height, info.colorBits, info.refreshRate});
    }
    Build(modes);

    if (DiagnosticsEnabled) {
        if (std::FILE* file = OpenDiagnosticsFile("DisplayModes.txt")) {
            WriteListing(file);
            std::fclose(file);
        }
    }
}

void DisplayModes::Build(const std::vector<DisplayMode>& modes) {
    m_modes = modes;
    m_index.clear();
    for (const DisplayMode& m : m_modes) m_index[static_cast<uint32_t>(m.colorBits)];
    for (const DisplayMode& m : m_modes) {
        Resolution r(static_cast<uint32_t>(m.width), static_cast<uint32_t>(m.height));
        // Repeated modes merge here: a second 32-bit 1024x768 60 Hz mode adds nothing, though
        // m_modes keeps both copies.
        m_index[static_cast<uint32_t>(m.colorBits)][r].insert(static_cast<uint32_t>(m.refreshRate));
    }
}

DisplayMode DisplayModes::GetCurrentDisplayMode() {
    OS::DisplayModeInfo info{};
    // The context is set before the call so that a failure reported just after carries this
    // function's name.
    PAL::SetErrorContext("EnumDisplaySettings", "Renderer::DisplayModes::GetCurrentDisplayMode", 1104,
                      "Renderer_AdapterInformation");
    bool ok = OS::GetCurrentDisplayMode(info);
    PAL::CheckWin32Error(!ok);
    return {info.width, info.height, info.colorBits, info.refreshRate};
}

std::vector<uint32_t> DisplayModes::GetColorDepths() const {
    std::vector<uint32_t> depths;
    for (const auto& entry : m_index) depths.push_back(entry.first);
    return depths;
}

std::vector<DisplayModes::Resolution> DisplayModes::GetResolutions(uint32_t colorBits) const {
    std::vector<Resolution> resolutions;
    auto depth = m_index.find(colorBits);
    if (depth == m_index.end()) return resolutions;
    for (const auto& entry : depth->second) resolutions.push_back(entry.first);
    return resolutions;
}

std::vector<uint32_t> DisplayModes::GetRefreshRates(uint32_t colorBits, uint32_t width, uint32_t height) const {
    std::vector<uint32_t> rates;
    auto depth = m_index.find(colorBits);
    if (depth == m_index.end()) return rates;
    auto resolution = depth->second.find(Resolution(width, height));
    if (resolution == depth->second.end()) return rates;
    rates.assign(resolution->second.begin(), resolution->second.end());
    return rates;
}

DisplayMode DisplayModes::FindClosestMode(const DisplayMode& wanted) const {
    // Every later step dereferences a last element, so an empty index must return before reaching
    // them.
    if (m_index.empty()) return {0, 0, 0, 0};
    const uint32_t wantedBits = static_cast<uint32_t>(wanted.colorBits);
    const uint32_t wantedWidth = static_cast<uint32_t>(wanted.width);
    const uint32_t wantedHeight = static_cast<uint32_t>(wanted.height);
    const uint32_t wantedRate = static_cast<uint32_t>(wanted.refreshRate);

    // Wanting 24 bits among {16, 32} gives 32; wanting 64 gives 32.
    auto depth = m_index.lower_bound(wantedBits);
    if (depth == m_index.end()) depth = std::prev(m_index.end());

    const auto& resolutions = depth->second;
    // Starts at the largest resolution, which always exists because Build only makes a depth entry
    // alongside a mode. Wanting 1000x700 among 800x600, 1024x768 and 1280x1024 gives 1024x768.
    auto resolution = std::prev(resolutions.end());
    for (auto it = resolutions.begin(); it != resolutions.end(); ++it) {
        uint32_t w = it->first.first, h = it->first.second;
        if (w > wantedWidth || (w == wantedWidth && h >= wantedHeight)) {
            resolution = it;
            break;
        }
    }

    const auto& rates = resolution->second;
    // Wanting 70 Hz among {60, 75} gives 75; wanting 100 gives 75.
    auto rate = rates.lower_bound(wantedRate);
    if (rate == rates.end()) rate = std::prev(rates.end());

    return {static_cast<int32_t>(resolution->first.first), static_cast<int32_t>(resolution->first.second),
            static_cast<int32_t>(depth->first), static_cast<int32_t>(*rate)};
}

void DisplayModes::WriteListing(std::FILE* file) const {
    // Each depth line is followed by its resolutions: width right-aligned in 17 columns, " X ",
    // height in 4 columns, then the rates in ascending order.
    std::fprintf(file, "Color Bits    Resolution    Refresh Rates\n");
    std::fprintf(file, "==========    ==========    =============\n");
    for (const auto& depth : m_index) {
        std::fprintf(file, "%d\n", static_cast<int>(depth.first));
        for (const auto& resolution : depth.second) {
            std::fprintf(file, "%17d", static_cast<int>(resolution.first.first));
            std::fprintf(file, " X ");
            std::fprintf(file, "%4d", static_cast<int>(resolution.first.second));
            std::fprintf(file, "    ");
            for (uint32_t rate : resolution.second) std::fprintf(file, "%d ", static_cast<int>(rate));
            std::fprintf(file, "\n");
        }
    }
}

}  // namespace Renderer
