#include "script/Lua_ScriptTable.h"

#include <cstring>

namespace Script {

namespace {

constexpr uint64_t kUserdataMagic = 0x4A424F4E4F445950ull;  // marks blocks made by PushUserdata
const char* const kClassesKey = "pyrdon.classes";           // registry: metatable -> class table

ClassTable*& FirstTable() {
    static ClassTable* first = nullptr;
    return first;
}

// Metatables made for names that no table was registered under: the object is
// still an engine object, with no methods.
ClassTable g_emptyTable{nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

const ClassTable* UpvalueTable(lua_State* state, int upvalue) {
    return static_cast<const ClassTable*>(lua_touserdata(state, lua_upvalueindex(upvalue)));
}

const char* NameOf(const ClassTable* table) { return table && table->scriptName ? table->scriptName : "object"; }

// Calls a row's binding on the object of the userdata at index 1, with the
// userdata removed so the binding sees its first argument at index 1.
int CallMethod(lua_State* state) {
    const ClassTable* table = UpvalueTable(state, 1);
    const size_t row = static_cast<size_t>(lua_tointeger(state, lua_upvalueindex(2)));
    ObjectUserdata* userdata = ToObjectUserdata(state, 1);
    void* object = userdata ? table->cast(userdata) : nullptr;
    if (!object)
        return luaL_error(state, "method '%s' needs a %s object (call it with ':')", table->methodName(table->methods, row),
                          NameOf(table));
    // A userdata that owns its object must outlive the call once it is off the stack.
    int anchor = LUA_NOREF;
    if (userdata->release) {
        lua_pushvalue(state, 1);
        anchor = luaL_ref(state, LUA_REGISTRYINDEX);
    }
    lua_remove(state, 1);
    const int results = table->invoke(state, object, table->methods, row);
    if (anchor != LUA_NOREF) luaL_unref(state, LUA_REGISTRYINDEX, anchor);
    return results;
}

// Finds the property row of the key (stack index 2) through the upvalue table
// of names; -1 when there is none.
int PropertyRowOf(lua_State* state, int namesUpvalue) {
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(namesUpvalue));
    const int row = lua_isnumber(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : -1;
    lua_pop(state, 1);
    return row;
}

// __index: upvalues (class table, method closures by name, property rows by name).
int Index(lua_State* state) {
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));
    if (!lua_isnil(state, -1)) return 1;
    lua_pop(state, 1);
    const int row = PropertyRowOf(state, 3);
    if (row < 0) {
        lua_pushnil(state);
        return 1;
    }
    const ClassTable* table = UpvalueTable(state, 1);
    ObjectUserdata* userdata = ToObjectUserdata(state, 1);
    void* object = userdata ? table->cast(userdata) : nullptr;
    void* member = nullptr;
    PropertySetter setter = nullptr;
    PropertyGetter getter = nullptr;
    if (object) table->property(table->properties, static_cast<size_t>(row), object, &member, &setter, &getter);
    if (!member || !getter) {
        lua_pushnil(state);
        return 1;
    }
    lua_settop(state, 2);
    getter(state, member);
    return 1;
}

// __newindex: upvalues (class table, property rows by name). The setter reads
// the value at index 3.
int NewIndex(lua_State* state) {
    const ClassTable* table = UpvalueTable(state, 1);
    const int row = PropertyRowOf(state, 2);
    ObjectUserdata* userdata = ToObjectUserdata(state, 1);
    void* object = userdata ? table->cast(userdata) : nullptr;
    void* member = nullptr;
    PropertySetter setter = nullptr;
    PropertyGetter getter = nullptr;
    if (row >= 0 && object)
        table->property(table->properties, static_cast<size_t>(row), object, &member, &setter, &getter);
    if (!member || !setter) {
        const char* key = lua_tostring(state, 2);
        return luaL_error(state, "cannot set '%s' of a %s", key ? key : "?", NameOf(table));
    }
    lua_settop(state, 3);
    setter(state, member);
    return 0;
}

int Collect(lua_State* state) {
    ObjectUserdata* userdata = ToObjectUserdata(state, 1);
    if (userdata && userdata->release && userdata->object) {
        void* object = userdata->object;
        userdata->object = nullptr;
        userdata->release(object);
    }
    return 0;
}

int Equal(lua_State* state) {
    ObjectUserdata* a = ToObjectUserdata(state, 1);
    ObjectUserdata* b = ToObjectUserdata(state, 2);
    lua_pushboolean(state, a && b && a->object == b->object && *a->type == *b->type);
    return 1;
}

int ToString(lua_State* state) {
    const ClassTable* table = UpvalueTable(state, 1);
    ObjectUserdata* userdata = ToObjectUserdata(state, 1);
    lua_getfield(state, lua_upvalueindex(2), "__name");
    lua_pushfstring(state, "%s: %p", lua_tostring(state, -1) ? lua_tostring(state, -1) : NameOf(table),
                    userdata ? userdata->object : nullptr);
    return 1;
}

// Fills the metatable on the top of the stack for a class.
void FillMetatable(lua_State* state, const ClassTable* table, const char* scriptName) {
    const int metatable = lua_gettop(state);
    lua_pushstring(state, scriptName);
    lua_setfield(state, metatable, "__name");

    // Method closures by name, property rows by name.
    lua_createtable(state, 0, static_cast<int>(table->methodCount));
    const int methods = lua_gettop(state);
    for (size_t i = 0; i < table->methodCount; ++i) {
        lua_pushlightuserdata(state, const_cast<ClassTable*>(table));
        lua_pushinteger(state, static_cast<lua_Integer>(i));
        lua_pushcclosure(state, &CallMethod, 2);
        lua_setfield(state, methods, table->methodName(table->methods, i));
    }
    lua_createtable(state, 0, static_cast<int>(table->propertyCount));
    const int properties = lua_gettop(state);
    for (size_t i = 0; i < table->propertyCount; ++i) {
        lua_pushinteger(state, static_cast<lua_Integer>(i));
        lua_setfield(state, properties, table->propertyName(table->properties, i));
    }

    lua_pushlightuserdata(state, const_cast<ClassTable*>(table));
    lua_pushvalue(state, methods);
    lua_pushvalue(state, properties);
    lua_pushcclosure(state, &Index, 3);
    lua_setfield(state, metatable, "__index");

    lua_pushlightuserdata(state, const_cast<ClassTable*>(table));
    lua_pushvalue(state, properties);
    lua_pushcclosure(state, &NewIndex, 2);
    lua_setfield(state, metatable, "__newindex");

    lua_pushcfunction(state, &Collect);
    lua_setfield(state, metatable, "__gc");
    lua_pushcfunction(state, &Equal);
    lua_setfield(state, metatable, "__eq");
    lua_pushlightuserdata(state, const_cast<ClassTable*>(table));
    lua_pushvalue(state, metatable);
    lua_pushcclosure(state, &ToString, 2);
    lua_setfield(state, metatable, "__tostring");
    lua_settop(state, metatable);
}

// Pushes the registry's table of engine metatables, creating it (and every
// registered class's metatable) on first use in this state.
void PushClassesTable(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kClassesKey);
    if (!lua_isnil(state, -1)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, kClassesKey);
    for (ClassTable* table = FirstTable(); table; table = table->next) {
        if (!luaL_newmetatable(state, table->scriptName)) {
            lua_pop(state, 1);  // a second table under one name: the first holds
            continue;
        }
        FillMetatable(state, table, table->scriptName);
        lua_pushlightuserdata(state, table);
        lua_rawset(state, -3);  // classes[metatable] = table
    }
}

// Pushes the class metatable registered under the name, making an empty one
// for a name without a table.
void PushMetatable(lua_State* state, const char* scriptName) {
    PushClassesTable(state);
    luaL_getmetatable(state, scriptName);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        luaL_newmetatable(state, scriptName);
        FillMetatable(state, &g_emptyTable, scriptName);
        lua_pushvalue(state, -1);
        lua_pushlightuserdata(state, &g_emptyTable);
        lua_rawset(state, -4);
    }
    lua_remove(state, -2);
}

int32_t PushCoreObject(lua_State* state, Core::Object* object, const char* scriptName) {
    return Script::PushObject<Core::Object>(state, object, scriptName);
}

// Object::PushToLua pushes through the script engine from the start.
struct PusherInstaller {
    PusherInstaller() { Core::SetObjectPusher(&PushCoreObject); }
} g_pusherInstaller;

const MethodRow<Core::Object> kObjectMethods[] = {{nullptr, nullptr}};
ScriptTable<Core::Object> g_objectTable("Object", kObjectMethods);

}  // namespace

void RegisterClassTable(ClassTable* table) {
    // Appended at the end, so the first table registered under a name holds.
    ClassTable** link = &FirstTable();
    while (*link) link = &(*link)->next;
    *link = table;
}

const ClassTable* FindClassTable(const char* scriptName) {
    if (!scriptName) return nullptr;
    for (ClassTable* table = FirstTable(); table; table = table->next)
        if (std::strcmp(table->scriptName, scriptName) == 0) return table;
    return nullptr;
}

void RegisterClasses(lua_State* state) {
    PushClassesTable(state);
    lua_pop(state, 1);
}

ObjectUserdata* ToObjectUserdata(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(ObjectUserdata)) return nullptr;
    auto* userdata = static_cast<ObjectUserdata*>(lua_touserdata(state, index));
    if (!userdata || userdata->magic != kUserdataMagic) return nullptr;
    if (!lua_checkstack(state, 2) || !lua_getmetatable(state, index)) return nullptr;
    lua_getfield(state, LUA_REGISTRYINDEX, kClassesKey);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 2);
        return nullptr;
    }
    lua_pushvalue(state, -2);
    lua_rawget(state, -2);
    const bool engineClass = lua_islightuserdata(state, -1);
    lua_pop(state, 3);
    return engineClass ? userdata : nullptr;
}

void Disown(lua_State* state, int index) {
    if (ObjectUserdata* userdata = ToObjectUserdata(state, index)) userdata->release = nullptr;
}

int32_t PushUserdata(lua_State* state, void* object, const std::type_info& type, void (*release)(void*),
                     const char* scriptName) {
    luaL_checkstack(state, 4, "no room to push an object");
    if (!object) {
        lua_pushnil(state);
        return 1;
    }
    auto* userdata = static_cast<ObjectUserdata*>(lua_newuserdata(state, sizeof(ObjectUserdata)));
    userdata->magic = kUserdataMagic;
    userdata->object = object;
    userdata->type = &type;
    userdata->release = release;
    PushMetatable(state, scriptName ? scriptName : "Object");
    lua_setmetatable(state, -2);
    return 1;
}

}  // namespace Script
