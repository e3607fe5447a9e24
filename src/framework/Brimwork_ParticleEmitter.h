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
    // Calls a script function with no arguments or one number, no results;
    // errors are dropped.
    void CallScriptHook(const char* name, int32_t argumentCount, float argument);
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

// From one point, in a direction drawn between two angles (degrees).
class PointEmitter : public ParticleEmitter {
    CORE_DECLARE_OBJECT(PointEmitter)
public:
    // The registry's values: (0, 0), 0 to 360 degrees.
    PointEmitter();
    PointEmitter(const Math::Vector2D& point, float angleMin, float angleMax);
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

    void SetPoint(const Math::Vector2D& point) { m_point = point; }
    const Math::Vector2D& GetPoint() const { return m_point; }
    void SetAngles(float angleMin, float angleMax) {
        m_angleMin = angleMin;
        m_angleMax = angleMax;
    }
    float GetAngleMin() const { return m_angleMin; }
    float GetAngleMax() const { return m_angleMax; }

protected:
    PointEmitter(const PointEmitter& source) = default;

private:
    float m_angleMin = 0.0f;
    float m_angleMax = 360.0f;
    Math::Vector2D m_point;
};

// From a point drawn on a segment, perpendicular to it.
class LineEmitter : public ParticleEmitter {
    CORE_DECLARE_OBJECT(LineEmitter)
public:
    LineEmitter();
    LineEmitter(const Math::Vector2D& start, const Math::Vector2D& end);
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetStart() const { return m_start; }
    const Math::Vector2D& GetEnd() const { return m_end; }

protected:
    LineEmitter(const LineEmitter& source) = default;

private:
    Math::Vector2D m_start;
    Math::Vector2D m_end;
};

// From a point drawn on a circle's outline, outward.
class CircleEmitter : public ParticleEmitter {
    CORE_DECLARE_OBJECT(CircleEmitter)
public:
    // The registry's values: centre (0, 0), radius 100.
    CircleEmitter();
    CircleEmitter(const Math::Vector2D& center, float radius);
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCenter() const { return m_center; }
    float GetRadius() const { return m_radius; }

protected:
    CircleEmitter(const CircleEmitter& source) = default;

private:
    Math::Vector2D m_center;
    float m_radius = 100.0f;
};

// From a point drawn inside a disk (radius first, then angle), outward.
class DiskEmitter : public ParticleEmitter {
    CORE_DECLARE_OBJECT(DiskEmitter)
public:
    // The registry's values: centre (0, 0), radius 100.
    DiskEmitter();
    DiskEmitter(const Math::Vector2D& center, float radius);
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCenter() const { return m_center; }
    float GetRadius() const { return m_radius; }

protected:
    DiskEmitter(const DiskEmitter& source) = default;

private:
    Math::Vector2D m_center;
    float m_radius = 100.0f;
};

// The four corners shared by the two rectangle emitters: c0 = (x, y),
// c1 = (x + width, y), c2 = (x + width, y + height), c3 = (x, y + height).
struct EmitterRectangle {
    Math::Vector2D corners[4];
    void Set(float x, float y, float width, float height);
    // The outward direction of a side (RectangleSide).
    static Math::Vector2D SideDirection(int32_t side);
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

// From a point drawn on a rectangle's outline, along that side's normal.
// Sides 0 and 3 are drawn half as often as 1 and 2.
class RectangleEmitter : public ParticleEmitter {
    CORE_DECLARE_OBJECT(RectangleEmitter)
public:
    // The registry's values: the rectangle (0, 0, 100, 100).
    RectangleEmitter();
    RectangleEmitter(float x, float y, float width, float height);
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCorner(int32_t index) const { return m_rectangle.corners[index & 3]; }

protected:
    RectangleEmitter(const RectangleEmitter& source) = default;

private:
    EmitterRectangle m_rectangle;
};

// From a point drawn inside a rectangle, along a randomly drawn side's normal.
class FilledRectangleEmitter : public ParticleEmitter {
    CORE_DECLARE_OBJECT(FilledRectangleEmitter)
public:
    // The registry's values: the rectangle (0, 0, 100, 100).
    FilledRectangleEmitter();
    FilledRectangleEmitter(float x, float y, float width, float height);
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void GetPositionAndDirection(float dt, Math::Vector2D& position, Math::Vector2D& direction) override;

    const Math::Vector2D& GetCorner(int32_t index) const { return m_rectangle.corners[index & 3]; }

protected:
    FilledRectangleEmitter(const FilledRectangleEmitter& source) = default;

private:
    EmitterRectangle m_rectangle;
};

}  // namespace Brimwork
