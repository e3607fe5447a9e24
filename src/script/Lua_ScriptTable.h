#pragma once
// How engine objects cross into scripts. An object travels as a full userdata
// holding its pointer, whose metatable is the one registered for its class's
// script name; each scriptable class describes its methods (and, where it
// exposes data members, its properties) in a static table that every script
// state turns into that metatable.
//
// A userdata counts as an engine object only when it was made here and its
// metatable is one of the engine's class metatables, so a foreign userdata (an
// io file handle, say) passed where an object is expected reads as missing and
// is never dereferenced.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "core/Core_Object.h"

namespace Script {

// The block of every engine userdata.
struct ObjectUserdata {
    uint64_t magic;
    // For classes derived from Core::Object the object as a Core::Object*,
    // otherwise as its own class.
    void* object;
    // typeid(Core::Object) for the object family, otherwise the exact class.
    const std::type_info* type;
    // Set when the userdata owns the object: runs when the userdata is collected.
    void (*release)(void* object);
};

// The engine userdata at index, or null when the value is anything else.
ObjectUserdata* ToObjectUserdata(lua_State* state, int index);

// The object held by an engine userdata when it is a T, or null.
template <class T>
T* CastObject(ObjectUserdata* userdata) {
    if (!userdata || !userdata->object) return nullptr;
    if constexpr (std::is_base_of_v<Core::Object, T>) {
        if (*userdata->type != typeid(Core::Object)) return nullptr;
        return dynamic_cast<T*>(static_cast<Core::Object*>(userdata->object));
    } else {
        if (*userdata->type != typeid(T)) return nullptr;
        return static_cast<T*>(userdata->object);
    }
}

// The engine object of class T at index; null for anything else (nil, a
// number, a foreign userdata, an object of another class).
template <class T>
T* ToObject(lua_State* state, int index) {
    return CastObject<T>(ToObjectUserdata(state, index));
}

// Makes the userdata at index stop owning its object (nothing for any other
// value): collecting it no longer frees the object, whose new owner now
// answers for it. The reference the userdata took stays with the object.
void Disown(lua_State* state, int index);

// Pushes a userdata for the object with the metatable registered under
// scriptName (nil for a null object) and returns 1. The object's reference
// count is not changed: a script must not keep an object beyond its life.
int32_t PushUserdata(lua_State* state, void* object, const std::type_info& type, void (*release)(void*),
                     const char* scriptName);

template <class T>
int32_t PushObject(lua_State* state, T* object, const char* scriptName) {
    if constexpr (std::is_base_of_v<Core::Object, T>)
        return PushUserdata(state, static_cast<Core::Object*>(object), typeid(Core::Object), nullptr, scriptName);
    else
        return PushUserdata(state, object, typeid(T), nullptr, scriptName);
}

// Pushes a userdata that owns a new object (a value computed for a script):
// collecting the userdata deletes it, or releases it for the object family.
template <class T>
int32_t PushOwnedObject(lua_State* state, T* object, const char* scriptName) {
    if constexpr (std::is_base_of_v<Core::Object, T>) {
        Core::Object* base = object;
        if (base) base->AddReference();
        return PushUserdata(state, base, typeid(Core::Object),
                            [](void* p) { static_cast<Core::Object*>(p)->ReleaseReference(); }, scriptName);
    } else {
        return PushUserdata(state, object, typeid(T), [](void* p) { delete static_cast<T*>(p); }, scriptName);
    }
}

// A property accessor takes the state and the member; a getter pushes one value
// and returns 1, a setter reads the assigned value at stack index 3 and
// returns 0.
using PropertySetter = int32_t (*)(lua_State* state, void* member);
using PropertyGetter = int32_t (*)(lua_State* state, void* member);

// A method row: the binding finds its first real argument at stack index 1
// (the object itself is removed) and returns the number of results it pushed.
// A table ends with a row whose name is null.
template <class T>
struct MethodRow {
    const char* name;
    int32_t (T::*binding)(lua_State* state);
};

template <class T>
struct PropertyRow {
    const char* name;
    PropertySetter setter;
    PropertyGetter getter;
    void* (*member)(T* object);
};

// The member reached by a property row: MemberOf<KivRect, &KivRect::top>.
template <class T, auto Member>
void* MemberOf(T* object) {
    return &(object->*Member);
}

// A class's tables with their type erased; kept in a list built during static
// initialisation (no allocation).
struct ClassTable {
    const char* scriptName;
    const void* methods;
    size_t methodCount;
    const void* properties;
    size_t propertyCount;
    void* (*cast)(ObjectUserdata* userdata);
    const char* (*methodName)(const void* rows, size_t index);
    int32_t (*invoke)(lua_State* state, void* object, const void* rows, size_t index);
    const char* (*propertyName)(const void* rows, size_t index);
    void (*property)(const void* rows, size_t index, void* object, void** member, PropertySetter* setter,
                     PropertyGetter* getter);
    ClassTable* next;
};

void RegisterClassTable(ClassTable* table);
// The table registered under the name, or null.
const ClassTable* FindClassTable(const char* scriptName);

// Creates in the state's registry one metatable per registered class, under
// its script name. Done once per state; pushing an object does it on demand.
void RegisterClasses(lua_State* state);

// Registers a class's method table and, optionally, its property table.
// Declare one as a static object beside the class's bindings:
//   static const Script::MethodRow<Tile> s_tileMethods[] = {{"GetId", &Tile::GetId}, {nullptr, nullptr}};
//   static Script::ScriptTable<Tile> s_tileTable("Tile", s_tileMethods);
template <class T>
class ScriptTable {
public:
    ScriptTable(const char* scriptName, const MethodRow<T>* methods, const PropertyRow<T>* properties = nullptr) {
        m_table.scriptName = scriptName;
        m_table.methods = methods;
        m_table.methodCount = 0;
        while (methods && methods[m_table.methodCount].name) ++m_table.methodCount;
        m_table.properties = properties;
        m_table.propertyCount = 0;
        while (properties && properties[m_table.propertyCount].name) ++m_table.propertyCount;
        m_table.cast = &Cast;
        m_table.methodName = &MethodName;
        m_table.invoke = &Invoke;
        m_table.propertyName = &PropertyName;
        m_table.property = &Property;
        m_table.next = nullptr;
        RegisterClassTable(&m_table);
    }
    ScriptTable(const ScriptTable&) = delete;
    ScriptTable& operator=(const ScriptTable&) = delete;

private:
    static void* Cast(ObjectUserdata* userdata) { return CastObject<T>(userdata); }
    static const char* MethodName(const void* rows, size_t index) {
        return static_cast<const MethodRow<T>*>(rows)[index].name;
    }
    static int32_t Invoke(lua_State* state, void* object, const void* rows, size_t index) {
        const MethodRow<T>& row = static_cast<const MethodRow<T>*>(rows)[index];
        if (!row.binding) return 0;
        return (static_cast<T*>(object)->*row.binding)(state);
    }
    static const char* PropertyName(const void* rows, size_t index) {
        return static_cast<const PropertyRow<T>*>(rows)[index].name;
    }
    static void Property(const void* rows, size_t index, void* object, void** member, PropertySetter* setter,
                         PropertyGetter* getter) {
        const PropertyRow<T>& row = static_cast<const PropertyRow<T>*>(rows)[index];
        *member = row.member ? row.member(static_cast<T*>(object)) : nullptr;
        *setter = row.setter;
        *getter = row.getter;
    }

    ClassTable m_table;
};

}  // namespace Script
