#pragma once
// Brackets the renderer's platform calls that must not fail.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Renderer {

inline const char*& PlatformCallName() {
    static const char* name = "";
    return name;
}

inline void BeginPlatformCall(const char* call, const char* /*function*/, int32_t /*line*/, const char* /*file*/) {
    PlatformCallName() = call;
}

inline void EndPlatformCall(bool failed) {
    if (!failed) return;
    std::fprintf(stderr, "The \"%s\" function failed\n", PlatformCallName());
    std::exit(1);
}

}  // namespace Renderer
