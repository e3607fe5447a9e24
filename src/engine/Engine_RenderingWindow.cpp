/*
 * Creates the platform window at the given size; destruction releases the held objects.
 */
#include "engine/Engine_RenderingWindow.h"

namespace Engine {

RenderingWindow::RenderingWindow(int32_t width, int32_t height) : PAL::Window(width, height) {}

RenderingWindow::~RenderingWindow() { m_objects.clear(); }

}  // namespace Engine
