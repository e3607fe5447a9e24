#pragma once
// What a game asks of its rendering application at start-up: the window and
// display mode it wants.

#include <cstdint>

namespace Engine {

struct ApplicationSettings {
    int32_t width;
    int32_t height;
    int32_t refreshRate;       // Hz, used in full screen
    int32_t multisampleCount;  // samples per pixel; 0 for none
    bool fullScreen;
    bool verticalSync;
};

}  // namespace Engine
