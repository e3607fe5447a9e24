/*
 * Sets up the one shared script state and the scripts that run on threads of it. PrepareState
 * opens the standard libraries, puts the engine's generator behind math.random, replaces the chunk
 * loaders and require's file searcher with ones that refuse precompiled chunks, and runs the
 * prelude of value constructors. Each LuaScript owns a thread whose own globals fall back to the
 * shared ones. It loads its file, dumps the compiled chunk into m_bytecode through the shared dump
 * buffer and runs it with Script::Call. LoadCompiled loads that kept bytecode back onto a thread,
 * its own or another script's.
 */
#include "script/Lua_ScriptEngine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/Core_Random.h"
#include "os/OS_Path.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_Messages.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptTable.h"

namespace {

// The generator's range as a floating divisor for r below.
constexpr lua_Number kRandMax = Core::RandomMaximum;

// math.random as the script library defines it, over the engine's generator
// (the one every other random number of the engine comes from).
int MathRandom(lua_State* state) {
    // The remainder is below RandomMaximum, so r is under 1 and floor(r * n) stays below n.
    const lua_Number r = static_cast<lua_Number>(Core::Rand() % Core::RandomMaximum) / kRandMax;
    switch (lua_gettop(state)) {
        case 0: lua_pushnumber(state, r); break;
        case 1: {
            const int upper = luaL_checkint(state, 1);
            luaL_argcheck(state, 1 <= upper, 1, "interval is empty");
            // For example, upper 6 and r 0.5 give floor(3) + 1 = 4, and results span 1 to 6.
            lua_pushnumber(state, std::floor(r * upper) + 1);
            break;
        }
        case 2: {
            const int lower = luaL_checkint(state, 1);
            const int upper = luaL_checkint(state, 2);
            luaL_argcheck(state, lower <= upper, 2, "interval is empty");
            // The span is worked out in lua_Number so upper - lower + 1 cannot overflow int; lower
            // 3, upper 5 and r 0.9 give floor(2.7) + 3 = 5.
            lua_pushnumber(state, std::floor(r * (static_cast<lua_Number>(upper) - lower + 1)) + lower);
            break;
        }
        default: return luaL_error(state, "wrong number of arguments");
    }
    return 1;
}

int MathRandomSeed(lua_State* state) {
    // luaL_checkint truncates a fractional seed, and a negative one wraps in the cast, so -1 seeds
    // 4294967295.
    Core::SeedRandom(static_cast<uint32_t>(luaL_checkint(state, 1)));
    return 0;
}

// The constructors of the script values the engine hands to scripts.
const char* const kPrelude = R"lua(
function CreatePoint() return { className = "Point2D", X = 0, Y = 0 } end
function CreateVector() return { className = "Vector2D", X = 0, Y = 0 } end
function CreateColor() return { className = "Color", R = 0, G = 0, B = 0, A = 1 } end
function CreateSize() return { className = "Size", Width = 0, Height = 0 } end
function CreateMatrix()
    return { className = "Matrix3", Ma00 = 1, Ma01 = 0, Ma02 = 0, Ma10 = 0, Ma11 = 1, Ma12 = 0,
             Ma20 = 0, Ma21 = 0, Ma22 = 1 }
end
function CreateBRECT_C() return { className = "BRECT_C" } end
function CreateCIR_C() return { className = "CIR_C" } end
function CreateLNS_C() return { className = "LNS_C" } end
function CreateDGEO_C() return { className = "DGEO_C" } end
function CreateTMAP_C() return { className = "TMAP_C" } end
function CreateTMAP_DATA() return { className = "TMAP_DATA" } end
function CreateTMAP_DATA_BASE() return { className = "TMAP_DATA_BASE" } end
function CreateArrayTable(target, ...)
    for i = 1, select("#", ...) do target[i] = (select(i, ...)) end
    return target
end
function CreateArrayTableVar(target, ...)
    for i = 1, select("#", ...) do target[i] = (select(i, ...)) end
    return target
end
)lua";

// Script files larger than this are refused rather than read.
constexpr long kMaximumScriptSize = 64L * 1024 * 1024;

// Loads a script file as a text chunk onto the state, as luaL_loadfile does (a
// first line starting with "#" is skipped, its line still counted), but
// refuses precompiled chunks: the library does not verify bytecode. Pushes the
// function, or the error message and returns non-zero.
int LoadScriptFile(lua_State* state, const char* path) {
    // Only the opening uses the resolved native path; messages and the chunk name keep the path as
    // given.
    const std::string native = OS::ResolvePath(path);
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file) {
        lua_pushfstring(state, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    std::string text;
    long size = -1;
    // When seeking fails, size stays -1 and passes this check; the read loop below then holds the
    // same bound.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > kMaximumScriptSize) {
        std::fclose(file);
        lua_pushfstring(state, "cannot read %s: the file is too large", path);
        return LUA_ERRFILE;
    }
    std::rewind(file);
    char buffer[65536];
    bool failed = false;
    // Reads 64 KiB blocks until fread returns 0, at end of file or on error, and stops as soon as
    // the text passes the bound, which also covers an unknown size.
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), file)) {
        text.append(buffer, n);
        if (text.size() > static_cast<size_t>(kMaximumScriptSize)) {
            failed = true;
            break;
        }
    }
    // ferror tells a read error from end of file, since both end the loop.
    failed = failed || std::ferror(file);
    std::fclose(file);
    if (failed) {
        lua_pushfstring(state, "cannot read %s", path);
        return LUA_ERRFILE;
    }
    size_t start = 0;
    if (!text.empty() && text[0] == '#') {
        const size_t newline = text.find('\n');
        // With no newline, the whole file is the skipped line and start equals its size, leaving
        // an empty chunk.
        start = newline == std::string::npos ? text.size() : newline + 1;
    }
    // The test comes after the skipped line, so a binary chunk behind a # line is refused too.
    if (start < text.size() && text[start] == LUA_SIGNATURE[0]) {
        lua_pushfstring(state, "%s: precompiled chunks are not accepted", path);
        return LUA_ERRSYNTAX;
    }
    if (start > 0) {
        text.replace(0, start, "\n");  // keeps the line numbers
    }
    // The @ prefix marks the chunk name as a file name, so error messages read as path:line.
    const std::string chunkName = std::string("@") + path;
    return luaL_loadbuffer(state, text.data(), text.size(), chunkName.c_str());
}

// The library's chunk loaders, kept from loading precompiled chunks and, for
// files, reading engine paths.
int LoadResult(lua_State* state, int status) {
    // On success, the pushed function is the one result; on failure, the message is moved above a
    // nil, giving the nil-and-message pair the library's loaders return.
    if (status == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int BaseLoadFile(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    return LoadResult(state, LoadScriptFile(state, path));
}

int BaseDoFile(lua_State* state) {
    const char* path = luaL_checkstring(state, 1);
    const int top = lua_gettop(state);
    // LoadScriptFile's message is raised unchanged, so the caller's pcall sees the same text.
    if (LoadScriptFile(state, path) != 0) return lua_error(state);
    lua_call(state, 0, LUA_MULTRET);
    // Counts only what the chunk returned, since top values were already on the stack before the
    // load.
    return lua_gettop(state) - top;
}

int LoadText(lua_State* state, const char* text, size_t size, const char* chunkName) {
    // An empty string has no first byte to test and goes to the loader as it is.
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushstring(state, "precompiled chunks are not accepted");
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(state, text, size, chunkName);
}

int BaseLoadString(lua_State* state) {
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    // Without a name, the chunk is named by its own text.
    const char* chunkName = luaL_optstring(state, 2, text);
    return LoadResult(state, LoadText(state, text, size, chunkName));
}

int BaseLoad(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    luaL_Buffer buffer;
    // luaL_Buffer works at the stack top, so the stack is fixed at the reader and the name before
    // the buffer starts.
    lua_settop(state, 2);
    luaL_buffinit(state, &buffer);
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        // lua_isstring accepts numbers as well, and luaL_addvalue adds them as their text.
        if (!lua_isstring(state, -1)) return luaL_error(state, "reader function must return a string");
        if (lua_objlen(state, -1) == 0) {
            lua_pop(state, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    // The test on the first byte runs only after all the pieces are joined, so a binary chunk
    // handed over in parts is refused too.
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    return LoadResult(state, LoadText(state, text, size, chunkName));
}

// Searches package.path for the module as the library's file searcher does,
// but loads through LoadScriptFile. Pushes the loaded chunk or the list of
// files tried and returns true, or pushes an error message and returns false.
// Raises no script error itself, so its strings are always freed.
bool SearchModuleFile(lua_State* state, const char* name, const char* templates) {
    // Dots become path separators: a.b with the template ./?.lua gives ./a/b.lua.
    std::string module(name);
    std::replace(module.begin(), module.end(), '.', '/');
    std::string tried;
    std::string_view rest(templates);
    while (!rest.empty()) {
        // find gives npos when no ; remains, which min clamps to the length, so the last template
        // is taken whole.
        const size_t end = std::min(rest.find(';'), rest.size());
        std::string candidate(rest.substr(0, end));
        // The separator is skipped only when one was found, so the loop ends after the last
        // template.
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        // Empty templates, from ;; or a trailing ;, are passed over.
        if (candidate.empty()) continue;
        // Each search resumes after the text just put in, so a ? inside the module name is never
        // replaced again.
        for (size_t at = candidate.find('?'); at != std::string::npos; at = candidate.find('?', at + module.size()))
            candidate.replace(at, 1, module);
        // The file is opened only to test that it exists; a missing one is added to the list that
        // require reports.
        FILE* file = std::fopen(OS::ResolvePath(candidate).c_str(), "r");
        if (!file) {
            tried += "\n\tno file '" + candidate + "'";
            continue;
        }
        std::fclose(file);
        // A file that exists but fails to load ends the search with an error instead of trying
        // later templates.
        if (LoadScriptFile(state, candidate.c_str()) == 0) return true;
        lua_pushfstring(state, "error loading module '%s' from file '%s':\n\t%s", name, candidate.c_str(),
                        lua_tostring(state, -1));
        return false;
    }
    // Returning a string from a searcher makes require add it to its not-found message and go on
    // to the next searcher.
    lua_pushstring(state, tried.c_str());
    return true;
}

// require's file searcher (package.loaders[2]): the library's own would run a
// precompiled module. Upvalue 1 is the package table.
int RequireFileLoader(lua_State* state) {
    const char* name = luaL_checkstring(state, 1);
    // package.path is read anew at each require, so a change a script makes to it counts from the
    // next require on.
    lua_getfield(state, lua_upvalueindex(1), "path");
    if (!lua_isstring(state, -1)) return luaL_error(state, "'package.path' must be a string");
    // The message SearchModuleFile pushed becomes require's error.
    if (!SearchModuleFile(state, name, lua_tostring(state, -1))) return lua_error(state);
    return 1;
}

std::vector<LuaScript*>& ScriptList() {
    // Every script made by Create, in the order made; each destructor takes out its own entry.
    static std::vector<LuaScript*> scripts;
    return scripts;
}

// Receives a chunk while it is dumped; empty between compilations.
std::vector<char>& DumpBuffer() {
    // The writer gets no user data (LoadAndKeep passes nullptr), so the chunk collects here, and
    // LoadAndKeep empties the buffer before and after each dump.
    static std::vector<char> buffer;
    return buffer;
}

// The bytecode lua_load reads in one piece; handedOver makes the second read report the end.
struct ChunkSource {
    const char* bytes;
    size_t size;
    bool handedOver;
};

}  // namespace

namespace Script {

void PrepareState(lua_State* state) {
    // Steps below may leave values behind; settling back to this top each time returns the
    // caller's stack as it was.
    const int top = lua_gettop(state);
    luaL_openlibs(state);
    lua_getglobal(state, "math");
    // Replacing both keeps math.randomseed seeding the same generator that math.random draws from.
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, &MathRandom);
        lua_setfield(state, -2, "random");
        lua_pushcfunction(state, &MathRandomSeed);
        lua_setfield(state, -2, "randomseed");
    }
    lua_settop(state, top);
    // These replace the base library's loaders by name in the shared globals, which script threads
    // read through their own globals' __index.
    const luaL_Reg loaders[] = {{"loadfile", &BaseLoadFile},
                                {"dofile", &BaseDoFile},
                                {"loadstring", &BaseLoadString},
                                {"load", &BaseLoad}};
    for (const luaL_Reg& loader : loaders) {
        lua_pushcfunction(state, loader.func);
        lua_setglobal(state, loader.name);
    }
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            // The package table becomes the searcher's upvalue, and slot 2 replaces only the
            // library's Lua-file searcher, leaving the other searchers in place.
            lua_pushvalue(state, -2);
            lua_pushcclosure(state, &RequireFileLoader, 1);
            lua_rawseti(state, -2, 2);
        }
    }
    lua_settop(state, top);
    // A failing prelude's message is dropped; the constructors it defines are then missing and
    // Construct returns false for them.
    if (luaL_dostring(state, kPrelude) != 0) lua_settop(state, top);
    RegisterClasses(state);
    lua_settop(state, top);
}

lua_State* GetMainState() {
    // Made on first use and kept for the program's life, so PrepareState runs once.
    static lua_State* state = nullptr;
    if (!state) {
        state = luaL_newstate();
        // luaL_newstate returns null when allocation fails, which is turned into the same
        // exception a failed new throws.
        if (!state) throw std::bad_alloc();
        PrepareState(state);
    }
    return state;
}

}  // namespace Script

LuaScript::LuaScript() : m_thread(nullptr), m_threadReference(LUA_NOREF), m_started(0) {
    lua_State* main = Script::GetMainState();
    // The new thread and then its reference each need a slot on the main stack until luaL_ref pops
    // the thread.
    luaL_checkstack(main, 2, "no room for a script thread");
    m_thread = lua_newthread(main);
    // The registry reference keeps the thread from being collected while the script lives; the
    // destructor releases it.
    m_threadReference = luaL_ref(main, LUA_REGISTRYINDEX);
    lua_checkstack(m_thread, 100);

    // A globals table of its own whose misses read the shared globals.
    lua_newtable(m_thread);
    // The metatable's __index is the shared globals table, so reads of unset names fall back to it
    // while assignments land in the script's own table.
    lua_newtable(m_thread);
    lua_pushvalue(m_thread, LUA_GLOBALSINDEX);
    lua_setfield(m_thread, -2, "__index");
    lua_setmetatable(m_thread, -2);
    // Replacing the thread's globals sets the environment of functions loaded on it afterwards, so
    // each script's chunk gets its own table.
    lua_replace(m_thread, LUA_GLOBALSINDEX);
}

LuaScript::~LuaScript() {
    auto& scripts = ScriptList();
    // Removing the entry here covers a delete that bypasses Destroy, so the list does not keep the
    // freed pointer.
    scripts.erase(std::remove(scripts.begin(), scripts.end(), this), scripts.end());
    // Once its reference is dropped, the thread can be collected.
    if (m_threadReference != LUA_NOREF) luaL_unref(Script::GetMainState(), LUA_REGISTRYINDEX, m_threadReference);
}

LuaScript* LuaScript::Create() {
    auto* script = new ("Lua_ScriptEngine", 673) LuaScript();
    ScriptList().push_back(script);
    return script;
}

void LuaScript::Destroy(LuaScript* script) {
    auto& scripts = ScriptList();
    // A null pointer, or one not in the list, is ignored.
    if (!script || std::find(scripts.begin(), scripts.end(), script) == scripts.end()) return;
    delete script;  // the destructor removes the entry
}

LuaScript* LuaScript::Find(std::string_view path) {
    for (LuaScript* script : ScriptList())
        if (std::string_view(script->m_sourcePath) == path) return script;
    return nullptr;
}

const std::vector<LuaScript*>& LuaScript::GetScripts() { return ScriptList(); }

int32_t LuaScript::SetScript(const char* path) {
    // A null path returns 0 without touching the path or the thread.
    if (!path) return 0;
    m_sourcePath = path;
    Compile(path);
    m_started = 1;
    return Run();
}

void LuaScript::Compile(const char* path) {
    if (!path) return;
    // On failure the error message sits on the thread's stack, where it is read for the box.
    if (LoadAndKeep(path) != 0) {
        const char* message = lua_tostring(m_thread, -1);
        PAL::ShowMessageBox("Script Error", message ? message : "(no message)", PAL::MessageBoxIconError,
                            PAL::MessageBoxOK);
        PAL::RequestQuit();
    }
}

int32_t LuaScript::LoadAndKeep(const char* path) {
    // Clears anything left from an earlier dump, so m_bytecode receives this chunk alone.
    DumpBuffer().clear();
    lua_checkstack(m_thread, 2);
    const int32_t status = LoadScriptFile(m_thread, path);
    if (status != 0) return status;
    // lua_dump leaves the loaded function on the stack for Run to call; only its dumped copy is
    // kept.
    lua_dump(m_thread, &LuaScript::DumpWriter, nullptr);
    // Copies the bytes out, then empties the shared buffer for the next compilation.
    m_bytecode = DumpBuffer();
    DumpBuffer().clear();
    return 0;
}

int32_t LuaScript::SetScriptQuietly(const char* path) {
    if (!path) return 0;
    m_sourcePath = path;
    // Unlike SetScript, a load error returns -1 without running anything or showing a message.
    if (!CompileQuietly(path)) return -1;
    m_started = 1;
    return Run();
}

bool LuaScript::CompileQuietly(const char* path) {
    if (!path) return false;
    if (LoadAndKeep(path) != 0) {
        // Drops the error message, leaving the thread's stack as it was before the load.
        lua_pop(m_thread, 1);
        return false;
    }
    return true;
}

int32_t LuaScript::LoadCompiled(LuaScript* templateScript) {
    if (!templateScript) return 0;
    // Another script's bytecode is copied, so this script still holds it after the other is
    // destroyed.
    if (templateScript != this) m_bytecode = templateScript->m_bytecode;
    // handedOver starts false, so the reader gives the whole buffer on its first call.
    ChunkSource source{m_bytecode.data(), m_bytecode.size(), false};
    lua_checkstack(m_thread, 2);
    lua_load(m_thread, &LuaScript::ChunkReader, &source, "loaded_chunk");
    m_started = 1;
    return Run();
}

// The chunk runs as any other call of the engine: a yield at its top level is
// an error, so the thread is never left suspended with a chunk half run.
int32_t LuaScript::Run() { return Script::Call(m_thread, 0, 0); }

const char* LuaScript::ChunkReader(lua_State*, void* data, size_t* size) {
    auto* source = static_cast<ChunkSource*>(data);
    // The first call hands over every byte; a later call, or any call on empty bytecode, returns
    // null to end the chunk.
    if (source->handedOver || source->size == 0) {
        *size = 0;
        return nullptr;
    }
    source->handedOver = true;
    *size = source->size;
    return source->bytes;
}

// Returning 0 keeps lua_dump writing; a non-zero result would stop it.
int LuaScript::DumpWriter(lua_State*, const void* bytes, size_t count, void*) {
    if (count > 0) {
        const char* p = static_cast<const char*>(bytes);
        DumpBuffer().insert(DumpBuffer().end(), p, p + count);
    }
    return 0;
}
