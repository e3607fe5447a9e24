#pragma once
// A rectangle of the window into which a level is drawn through one camera.
// A level owns its viewports and renders them in list order every frame; a
// viewport clears its rectangle with its clear colour, can show a background
// picture and draws nothing at all while it has no camera.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Engine {
class Viewport;
}

namespace Brimwork {

class Camera;

class Viewport : public Core::Object {
public:
    // The rectangle of a viewport made by the class registry.
    static constexpr int32_t DEFAULT_WIDTH = 800;
    static constexpr int32_t DEFAULT_HEIGHT = 600;

    // Pixels from the window's bottom-left corner; a negative width or
    // height is stored as 0.
    Viewport(int32_t x = 0, int32_t y = 0, int32_t width = DEFAULT_WIDTH, int32_t height = DEFAULT_HEIGHT);
    ~Viewport() override;
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    static Core::Object* Create();
    int32_t PushToLua(lua_State* state) override;
    const char* GetClassName() const override { return "Brimwork::Viewport"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Viewport)); }
    // Name, camera, rectangle, clear colour, the current level's name and
    // the background's file name without its folder.
    void Save(Core::File& file) override;
    // Reads that; a background comes back from the running program's
    // "Resources\Viewports Backgrounds\<level>\" folder, so a saved game
    // moved elsewhere still finds it.
    void Load(Core::File& file) override;

    // Not counted: the camera belongs to a layer and takes itself out of
    // every viewport when it detaches or dies.
    void SetCamera(Camera* camera) { m_camera = camera; }
    Camera* GetCamera() const { return m_camera; }
    // Clears the camera from every viewport that renders through it.
    static void ForgetCamera(const Camera* camera);

    int32_t GetX() const;
    int32_t GetY() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    Math::Vector2D GetPosition() const;
    void Set(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetPosition(int32_t x, int32_t y);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetClearColor(const Math::Color& color);
    const Math::Color& GetClearColor() const;

    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }
    // The picture's path exactly as given; the texture is shared by name.
    void SetBackground(const Core::String& path);
    const Core::String& GetBackground() const { return m_background; }

    // One render pass through the camera; a viewport without a camera draws
    // nothing, not even its clear colour.
    virtual void Render(float dt);

    Engine::Viewport* GetEngineViewport() const { return m_engineViewport.Get(); }

    // ------------------------------------------------------- script methods
    int32_t GetWidth(lua_State* state);
    int32_t GetHeight(lua_State* state);
    int32_t Set(lua_State* state);
    int32_t Get(lua_State* state);
    int32_t SetWidth(lua_State* state);
    int32_t SetHeight(lua_State* state);
    int32_t SetPosition(lua_State* state);
    int32_t SetPositionX(lua_State* state);
    int32_t SetPositionY(lua_State* state);
    int32_t GetPosition(lua_State* state);
    int32_t GetPositionX(lua_State* state);
    int32_t GetPositionY(lua_State* state);
    int32_t SetClearColor(lua_State* state);
    int32_t GetClearColor(lua_State* state);
    int32_t SetCamera(lua_State* state);
    int32_t GetCamera(lua_State* state);
    int32_t SetName(lua_State* state);
    int32_t GetName(lua_State* state);
    int32_t SetBackground(lua_State* state);
    int32_t GetBackground(lua_State* state);

private:
    Core::SmartPointer<Engine::Viewport> m_engineViewport;
    Core::String m_name;
    Core::String m_background;
    Camera* m_camera = nullptr;
};

}  // namespace Brimwork
