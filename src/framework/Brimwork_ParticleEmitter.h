#pragma once
// Where a particle system's new particle starts and which way it flies. The
// base asks a script ("GetPositionAndDirection"), so a script can shape any
// emission; the six kinds answer with a fixed geometric rule and the
// engine's random generator, their draws in a fixed order. Positions are in
// the particle system's own coordinates.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_ManagedObjects.h"
#include "math/Math_Vector2D.h"

class LuaScript;

namespace Brimwork {

class ParticleEmitter : public Core::Object {
    CORE_DECLARE_OBJECT(ParticleEmitter)
public:
    // The folder, below the program's directory, of emitter scripts.
    static constexpr const char* SCRIPT_FOLDER = "\\Resources\\Scripts\\";

    ParticleEmitter();
    ~ParticleEmitter() override;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    LuaScript* GetScriptEngine() override { return m_script; }
    // Every kind is pushed with the metatable of its own class name without
    // the namespace ("PointEmitter", ...).
    int32_t PushToLua(lua_State* state) override;
    // The script state: enabled flag, name, clone flag, attached flag; with
    // an enabled, running script the managed objects' blocks and the
    // script's "Save". The kinds append their geometry.
    void Save(Core::File& file) override;
    // Reads the same; an enabled, attached script is started again and
    // reads its part back.
    void Load(Core::File& file) override;

    // Called for every particle emitted (and with dt 0 when a system builds
    // or resets its particles). The direction need not be unit length.
    virtual void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction);
    // Once per particle-system update before any emission: the script's
    // "Update" (dt) when the script is enabled and exists.
    virtual void Update(float dt);

    void SetScript(const Core::String& name) { m_scriptName = name; }
    const Core::String& GetScript() const { return m_scriptName; }
    // Starts the named script with the emitter as its "self", runs its
    // "Constructor" and enables it.
    void RunScript();
    bool IsScriptEnabled() const { return m_scriptEnabled; }
    bool IsScriptAttached() const { return m_scriptAttached; }
    bool IsCloneWithScript() const { return m_cloneWithScript; }
    // Kept without a reference and deleted with the emitter.
    void AddManagedObject(Core::Object* object, const Core::String& name) { m_managedObjects.Add(object, name); }
    int32_t GetManagedObjectsCount() const { return m_managedObjects.GetCount(); }
    const ManagedObjects& GetManagedObjects() const { return m_managedObjects; }

    // ------------------------------------------------ script rows
    int32_t ObjectFunction(lua_State* state);
    int32_t GetPositionAndDirection(lua_State* state);
    int32_t Clone(lua_State* state);
    int32_t SetScript(lua_State* state);
    int32_t RunScript(lua_State* state);
    int32_t AddManagedObject(lua_State* state);

protected:
    // A clone's base part: the script name and flags copied, the source's
    // script shared; the script of its own comes in FinishClone.
    ParticleEmitter(const ParticleEmitter& source);
    // Run on a whole clone (its kind's fields copied): with an enabled
    // script in the source, the clone gets a script of its own running the
    // source's code, clones of the managed objects and its "OnClone" call.
    static ParticleEmitter* FinishClone(ParticleEmitter* clone, const ParticleEmitter& source);

private:
    // Loads the script file (or the compiled code of another emitter of the
    // same file) with the emitter as "self" and runs "Constructor".
    void StartScript();

    ManagedObjects m_managedObjects;
    bool m_cloneWithScript = false;
    bool m_scriptAttached = false;
    LuaScript* m_sharedScript = nullptr;
    LuaScript* m_script = nullptr;
    Core::String m_scriptName;
    bool m_scriptEnabled = false;
};

// Codes of the sides of the rectangle emitters: 0 runs from c0 to c1, 1 from
// c1 to c2, 2 from c2 to c3, 3 from c3 to c0.
enum RectangleSide : int32_t { SIDE_BOTTOM = 0, SIDE_RIGHT = 1, SIDE_TOP = 2, SIDE_LEFT = 3 };

// The geometry each kind keeps, written after the base's block in this
// order.
struct EmitterPoint {
    Math::Vector2D point;
    float angleMin = 0.0f;  // degrees
    float angleMax = 360.0f;
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

struct EmitterSegment {
    Math::Vector2D start;
    Math::Vector2D end;
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

struct EmitterCircle {
    Math::Vector2D center;
    float radius = 100.0f;
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

// c0 = (x, y), c1 = (x + width, y), c2 = (x + width, y + height),
// c3 = (x, y + height).
struct EmitterRectangle {
    Math::Vector2D corners[4];
    EmitterRectangle() { Set(0.0f, 0.0f, 100.0f, 100.0f); }
    EmitterRectangle(float x, float y, float width, float height) { Set(x, y, width, height); }
    void Set(float x, float y, float width, float height);
    // The outward direction of a side (RectangleSide).
    static Math::Vector2D SideDirection(int32_t side);
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

// A kind: the base's block, then its geometry.
template <class Geometry>
class ShapedEmitter : public ParticleEmitter {
public:
    void Save(Core::File& file) override {
        ParticleEmitter::Save(file);
        m_shape.Save(file);
    }
    void Load(Core::File& file) override {
        ParticleEmitter::Load(file);
        m_shape.Load(file);
    }
    const Geometry& GetShape() const { return m_shape; }

protected:
    explicit ShapedEmitter(const Geometry& shape = Geometry()) : m_shape(shape) {}
    ShapedEmitter(const ShapedEmitter& source) = default;

    Geometry m_shape;
};

// From one point, in a direction drawn between two angles (degrees). The
// registry's object: (0, 0), 0 to 360 degrees.
class PointEmitter : public ShapedEmitter<EmitterPoint> {
    CORE_DECLARE_OBJECT(PointEmitter)
public:
    PointEmitter() = default;
    PointEmitter(const Math::Vector2D& point, float angleMin, float angleMax)
        : ShapedEmitter(EmitterPoint{point, angleMin, angleMax}) {}
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

protected:
    PointEmitter(const PointEmitter& source) = default;
};

// From a point drawn on a segment, perpendicular to it. The registry's
// object: both ends at (0, 0).
class LineEmitter : public ShapedEmitter<EmitterSegment> {
    CORE_DECLARE_OBJECT(LineEmitter)
public:
    LineEmitter() = default;
    LineEmitter(const Math::Vector2D& start, const Math::Vector2D& end) : ShapedEmitter(EmitterSegment{start, end}) {}
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

protected:
    LineEmitter(const LineEmitter& source) = default;
};

// From a point drawn on a circle's outline, outward. The registry's object:
// centre (0, 0), radius 100.
class CircleEmitter : public ShapedEmitter<EmitterCircle> {
    CORE_DECLARE_OBJECT(CircleEmitter)
public:
    CircleEmitter() = default;
    CircleEmitter(const Math::Vector2D& center, float radius) : ShapedEmitter(EmitterCircle{center, radius}) {}
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

protected:
    CircleEmitter(const CircleEmitter& source) = default;
};

// From a point drawn inside a disk (radius first, then angle), outward. The
// registry's object: centre (0, 0), radius 100.
class DiskEmitter : public ShapedEmitter<EmitterCircle> {
    CORE_DECLARE_OBJECT(DiskEmitter)
public:
    DiskEmitter() = default;
    DiskEmitter(const Math::Vector2D& center, float radius) : ShapedEmitter(EmitterCircle{center, radius}) {}
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

protected:
    DiskEmitter(const DiskEmitter& source) = default;
};

// From a point drawn on a rectangle's outline, along that side's normal;
// sides 0 and 3 are drawn half as often as 1 and 2. The registry's object:
// the rectangle (0, 0, 100, 100).
class RectangleEmitter : public ShapedEmitter<EmitterRectangle> {
    CORE_DECLARE_OBJECT(RectangleEmitter)
public:
    RectangleEmitter() = default;
    RectangleEmitter(float x, float y, float width, float height)
        : ShapedEmitter(EmitterRectangle(x, y, width, height)) {}
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

protected:
    RectangleEmitter(const RectangleEmitter& source) = default;
};

// From a point drawn inside a rectangle, along a randomly drawn side's
// normal. The registry's object: the rectangle (0, 0, 100, 100).
class FilledRectangleEmitter : public ShapedEmitter<EmitterRectangle> {
    CORE_DECLARE_OBJECT(FilledRectangleEmitter)
public:
    FilledRectangleEmitter() = default;
    FilledRectangleEmitter(float x, float y, float width, float height)
        : ShapedEmitter(EmitterRectangle(x, y, width, height)) {}
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

protected:
    FilledRectangleEmitter(const FilledRectangleEmitter& source) = default;
};

}  // namespace Brimwork
