/*
 * Implements cursor pictures and the manager that draws the current one, and decides which manager
 * is the global one. The global manager sits in an instance slot. g_rootManagerIsGlobal records
 * that a GUI root claimed the slot through MakeGlobal, and managers constructed after that leave
 * the slot alone. A destroyed manager gives up the slot and, if it held it, the root's claim.
 */
#include "gui/Gui_Cursor.h"

#include "core/Core_InstanceSlot.h"
#include "gui/Gui_Devices.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_Rectangle.h"
#include "renderer/Renderer_ITexture.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(Cursor, "GUI::Cursor")
CORE_IMPLEMENT_OBJECT(CursorManager, "GUI::CursorManager")

namespace {

using ManagerSlot = Core::InstanceSlot<CursorManager>;

// Set while the global manager is one a GUI root made its own: a manager made
// later (by class name, by a load) must not take the root's place.
bool g_rootManagerIsGlobal = false;

}  // namespace

// ------------------------------------------------------------------- Cursor

Cursor::Cursor(const Core::String& fileName) : m_fileName(fileName) {
    m_picture = LoadPicture(m_fileName);
    // Each cursor owns its own render context.
    m_context = CORE_NEW Engine::TextRenderContext();
}

Cursor::~Cursor() = default;

void Cursor::Draw(const Math::Vector2D& mouse, float) {
    Graphics* graphics = GetGraphics();
    if (!graphics || !m_context) return;
    graphics->Reset();
    graphics->SetDepth(DEPTH);
    // The corner is the mouse minus the hot spot, so the hot spot lands on the mouse. For example,
    // mouse (100, 200) and hot spot (0, 32) give corner (100, 168).
    const TRectangle rectangle(mouse.x - m_hotSpot.x, mouse.y - m_hotSpot.y, SIZE, SIZE);
    graphics->DrawImage(*m_context, rectangle, m_picture);
    graphics->SubmitImage(m_context);
}

void Cursor::Save(Core::File& file) {
    Math::WriteVector2D(file, m_hotSpot);
    Core::WriteString(file, m_fileName);
}

void Cursor::Load(Core::File& file) {
    Math::ReadVector2D(file, m_hotSpot);
    Core::ReadString(file, m_fileName);
    // After a failed read, the old picture and context stay.
    if (file.HasFailed()) return;
    m_picture = LoadPicture(m_fileName);
    m_context = CORE_NEW Engine::TextRenderContext();
}

// ------------------------------------------------------------ CursorManager

CursorManager* GetCursorManager() { return ManagerSlot::Get(); }

CursorManager::CursorManager() {
    // Takes the slot when no root claim exists or the slot is empty.
    if (!g_rootManagerIsGlobal || !ManagerSlot::Get()) ManagerSlot::Set(this);
}

CursorManager::~CursorManager() {
    // Lifts the root's claim when this manager held the slot, so the next manager can take it.
    if (ManagerSlot::Get() == this) g_rootManagerIsGlobal = false;
    ManagerSlot::Clear(this);
}

void CursorManager::MakeGlobal() {
    ManagerSlot::Set(this);
    g_rootManagerIsGlobal = true;
}

void CursorManager::Draw(float elapsed) {
    if (m_cursor) m_cursor->Draw(GetMousePosition(), elapsed);
}

void CursorManager::Save(Core::File& file) { Core::WriteObjectPointer(file, m_cursor); }

void CursorManager::Load(Core::File& file) { Core::ReadObjectPointer(file, m_cursor); }

}  // namespace GUI
