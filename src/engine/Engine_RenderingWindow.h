#pragma once
// The window of the rendering application: a platform window at the
// application's size, with a list of objects kept alive alongside it.

#include <vector>

#include "core/Core_Object.h"
#include "pal/PAL_Window.h"

namespace Engine {

class RenderingWindow : public PAL::Window {
public:
    RenderingWindow(int32_t width, int32_t height);
    ~RenderingWindow() override;

    void AddObject(const Core::ObjectPointer& object) { m_objects.push_back(object); }
    size_t GetObjectCount() const { return m_objects.size(); }

private:
    std::vector<Core::ObjectPointer> m_objects;
};

}  // namespace Engine
