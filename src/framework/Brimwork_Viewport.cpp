/*
 * Wraps an engine viewport rectangle with a name, a background path and a camera pointer, and
 * keeps every live instance in one shared list so a departing camera can be cleared from all of
 * them at once. The rectangle setters write straight into the engine viewport and clamp width and
 * height to zero or more. Render draws the game's scene graph through the camera into the engine
 * viewport, and does nothing unless the camera, game and scene graph all exist. Save and Load
 * stream the fields in one fixed order, and Load rebuilds the background path under the program's
 * backgrounds folder.
 */
#include "framework/Brimwork_Viewport.h"

#include <algorithm>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_Viewport.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Level.h"
#include "pal/PAL_FileSystem.h"

namespace Brimwork {

namespace {

// Clamps only negatives: -5 becomes 0, while 0 and 12 pass through unchanged.
int32_t NotNegative(int32_t value) { return value < 0 ? 0 : value; }

// Every viewport alive, so that a camera that goes can leave them all,
// whichever level (or none) holds them. Main thread only.
std::vector<Viewport*>& LiveViewports() {
    // Allocated once and never freed, so a viewport destroyed during static teardown still finds
    // the list alive when its destructor erases itself.
    static std::vector<Viewport*>* viewports = new std::vector<Viewport*>();
    return *viewports;
}

// Placed between the game or executable directory and the level folder when Load rebuilds a
// background path.
const char* const BACKGROUND_FOLDER = "\\Resources\\Viewports Backgrounds\\";

}  // namespace

// Lets the class registry build a viewport by this name through Create, which gives the default
// 800 x 600 rectangle at the origin.
static Core::ClassRegistrar s_registrar_Viewport("Brimwork::Viewport", &Viewport::Create);

Viewport::Viewport(int32_t x, int32_t y, int32_t width, int32_t height)
    : m_engineViewport(CORE_NEW Engine::Viewport(x, y, NotNegative(width), NotNegative(height), 0)) {
    // Each constructed viewport joins the list and the destructor takes it out, so ForgetCamera
    // only ever visits living objects.
    LiveViewports().push_back(this);
}

Viewport::~Viewport() {
    std::vector<Viewport*>& live = LiveViewports();
    // Erase-remove drops every entry equal to this pointer, not just the first.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Core::Object* Viewport::Create() { return CORE_NEW Viewport(0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT); }

void Viewport::ForgetCamera(const Camera* camera) {
    // A null argument returns at once, since matching it would only reset cameras that are already
    // null.
    if (!camera) return;
    for (Viewport* viewport : LiveViewports()) {
        if (viewport->m_camera == camera) viewport->m_camera = nullptr;
    }
}

// ------------------------------------------------------------- rectangle

int32_t Viewport::GetX() const { return m_engineViewport->x; }
int32_t Viewport::GetY() const { return m_engineViewport->y; }
int32_t Viewport::GetWidth() const { return m_engineViewport->width; }
int32_t Viewport::GetHeight() const { return m_engineViewport->height; }

Math::Vector2D Viewport::GetPosition() const {
    return Math::Vector2D(static_cast<float>(m_engineViewport->x), static_cast<float>(m_engineViewport->y));
}

// Goes through the setters, so width and height are clamped here exactly as in the constructor.
void Viewport::Set(int32_t x, int32_t y, int32_t width, int32_t height) {
    SetPosition(x, y);
    SetWidth(width);
    SetHeight(height);
}

void Viewport::SetPosition(int32_t x, int32_t y) {
    m_engineViewport->x = x;
    m_engineViewport->y = y;
}

void Viewport::SetWidth(int32_t width) { m_engineViewport->width = NotNegative(width); }

void Viewport::SetHeight(int32_t height) { m_engineViewport->height = NotNegative(height); }

void Viewport::SetClearColor(const Math::Color& color) { m_engineViewport->SetClearColor(color); }

const Math::Color& Viewport::GetClearColor() const { return m_engineViewport->GetClearColor(); }

// Stores the path as given, which is what GetBackground and Save later report.
void Viewport::SetBackground(const Core::String& path) {
    m_background = path;
    m_engineViewport->SetBackground(path);
}

// ----------------------------------------------------------------- render

void Viewport::Render(float) {
    // Without a camera the whole pass is skipped, including the clear colour.
    if (!m_camera) return;
    Game* game = Game::GetInstance();
    Engine::SceneGraph* root = game ? game->GetSceneGraph() : nullptr;
    // A missing game or scene graph also skips the frame without any error.
    if (!root) return;
    // Both held for the pass: a node's hook may drop the camera meanwhile.
    const Core::SmartPointer<Engine::Viewport> viewport(m_engineViewport);
    const Core::SmartPointer<Engine::Camera> camera(m_camera->GetEngineCamera());
    root->Render(camera, viewport);
}

// ---------------------------------------------------------------- streams

void Viewport::Save(Core::File& file) {
    // Load reads these fields back in this exact order, so any change here must be mirrored there.
    Core::WriteString(file, m_name);
    file.WriteObject(m_camera);
    Core::WriteInt32(file, m_engineViewport->x);
    Core::WriteInt32(file, m_engineViewport->y);
    Core::WriteInt32(file, m_engineViewport->width);
    Core::WriteInt32(file, m_engineViewport->height);
    Math::WriteColor(file, m_engineViewport->GetClearColor());
    Game* game = Game::GetInstance();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    // Records the game's current level, not necessarily the level holding this viewport, and
    // writes an empty name when there is no game or level.
    Core::WriteString(file, level ? std::string_view(level->GetName()) : std::string_view());
    // Only the file name is written; Load rebuilds the folder part.
    Core::WriteString(file, Core::GetFileName(m_background));
}

void Viewport::Load(Core::File& file) {
    Core::ReadString(file, m_name);
    Core::ReadObjectReference(file, m_camera);
    int32_t x = 0, y = 0, width = 0, height = 0;
    Core::ReadInt32(file, x);
    Core::ReadInt32(file, y);
    Core::ReadInt32(file, width);
    Core::ReadInt32(file, height);
    Math::Color color;
    Math::ReadColor(file, color);
    Core::String levelName;
    Core::String fileName;
    Core::ReadString(file, levelName);
    Core::ReadString(file, fileName);
    // On a failed read the rectangle, colour and background stay unchanged, but the name and
    // camera were already read straight into the members above.
    if (file.HasFailed()) return;
    Set(x, y, width, height);
    SetClearColor(color);
    // Holds the bare file name until SetBackground below replaces it with the full path; it stays
    // bare when the picture name comes out empty.
    m_background = fileName;
    // Only the last component of each name is used: a saved file must not
    // steer the picture's path out of the backgrounds folder.
    const Core::String folder = Engine::StoredFileNameComponent(levelName);
    const Core::String picture = Engine::StoredFileNameComponent(fileName);
    if (picture.empty()) return;
    Game* game = Game::GetInstance();
    // Falls back to the executable's folder when no game exists. If the components come out as
    // lvl1 and sky.png, the result is the directory followed by \Resources\Viewports
    // Backgrounds\lvl1\sky.png.
    Core::String path = game ? game->GetDirectory() : PAL::GetExecutableDirectory();
    path += BACKGROUND_FOLDER;
    path += folder;
    path += "\\";
    path += picture;
    SetBackground(path);
}

}  // namespace Brimwork
