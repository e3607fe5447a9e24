/*
 * Holds the diagnostics switch, zero at start, and opens named files beside the executable for the
 * diagnostic listings.
 */
#include "renderer/Renderer_Diagnostics.h"

#include <string>

#include "os/OS_Path.h"

namespace Renderer {

uint8_t DiagnosticsEnabled = 0;

std::FILE* OpenDiagnosticsFile(const char* name) {
    std::string path = OS::ResolvePath(OS::GetExecutableDirectory() + "\\" + name);
    return std::fopen(path.c_str(), "w");
}

}  // namespace Renderer
