#pragma once
// The switch behind the renderer's diagnostic files and the place they go: the
// executable's directory. The switch is off unless a developer turns it on.

#include <cstdint>
#include <cstdio>

namespace Renderer {

extern uint8_t DiagnosticsEnabled;

// Opens executable directory + "\" + name for writing (text, truncated); null
// when the file cannot be opened, which callers skip silently.
std::FILE* OpenDiagnosticsFile(const char* name);

}  // namespace Renderer
