#pragma once
// A rectangle of the window into which a level is drawn through one camera.
// A level owns its viewports and renders them in list order every frame.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Brimwork {

class Viewport : public Core::Object {
    CORE_DECLARE_OBJECT(Viewport)
public:
    Viewport() = default;

    int32_t PushToLua(lua_State* state) override;

    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }
    // One render pass through the viewport's camera; a viewport without a
    // camera draws nothing.
    virtual void Render(float dt) { (void)dt; }

private:
    Core::String m_name;
};

}  // namespace Brimwork
