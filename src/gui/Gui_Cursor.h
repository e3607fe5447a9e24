#pragma once
// The GUI draws its own mouse cursor: a 32 x 32 picture whose hot spot sits on
// the mouse, drawn above everything else. A Cursor is one such picture; the
// CursorManager holds the cursor shown now and draws it each GUI update.

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_TextRenderContext.h"
#include "math/Math_Vector2D.h"

namespace Renderer {
class ITexture;
}

namespace GUI {

class Cursor : public Core::Object {
    CORE_DECLARE_OBJECT(Cursor)

public:
    // The largest float: the overlay pass draws the cursor after any finite depth.
    static constexpr float DEPTH = 3.4028235e38f;
    static constexpr float SIZE = 32.0f;

    // Loads the picture (mipmaps requested) and makes the context.
    explicit Cursor(const Core::String& fileName = Core::String());
    ~Cursor() override;

    // The picture's point that sits on the mouse, in units from its
    // bottom-left corner.
    void SetHotSpot(const Math::Vector2D& hotSpot) { m_hotSpot = hotSpot; }
    const Math::Vector2D& GetHotSpot() const { return m_hotSpot; }
    const Core::String& GetFileName() const { return m_fileName; }
    Engine::TextRenderContext* GetContext() const { return m_context.Get(); }

    // Submits the picture at 32 x 32 with its hot spot on the mouse.
    void Draw(const Math::Vector2D& mouse, float elapsed);

    // The hot spot, then the file name; Load takes the picture again.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

private:
    Math::Vector2D m_hotSpot;
    Core::String m_fileName;
    Core::SmartPointer<Renderer::ITexture> m_picture;
    Core::SmartPointer<Engine::TextRenderContext> m_context;
};

class CursorManager : public Core::Object {
    CORE_DECLARE_OBJECT(CursorManager)

public:
    // Becomes the global manager unless the current GUI root's manager holds
    // that place: the root's manager stays the one the GUI draws with.
    CursorManager();
    ~CursorManager() override;

    // Replaces the cursor shown; null shows none.
    void SetCursor(Cursor* cursor) { m_cursor = cursor; }
    Cursor* GetCursor() const { return m_cursor.Get(); }

    // Draws the current cursor at the mouse, if there is one.
    void Draw(float elapsed);

    // The current cursor as an object reference.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // Makes this manager the global one (the GUI root does, for its own).
    void MakeGlobal();

private:
    Core::SmartPointer<Cursor> m_cursor;
};

// The global cursor manager, or null.
CursorManager* GetCursorManager();

}  // namespace GUI
