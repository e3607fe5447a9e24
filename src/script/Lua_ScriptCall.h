#pragma once
// The engine's calls into scripts. Whatever the engine runs on a script's
// thread (a hook, a function another script asked for, a value's constructor,
// a global it sets) runs here, inside a protected call behind a C function:
// an error stays a script error and never reaches the panic handler, a yield
// out of the call is refused as a Lua error instead of leaving the thread
// suspended inside the engine, and the calls count toward one depth bound
// shared by every script thread.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

namespace Script {

// How deep the engine's calls into scripts may nest, counted over all script
// threads together. The script library bounds nested C calls per thread only,
// so objects whose scripts call one another would nest that bound once per
// thread; past this one a call is stopped with CALL_DEPTH_ERROR, which the
// script that asked for it sees. Measured on a ring of ObjectFunction calls
// (the deepest call against the first): 266 KiB of C stack at the bound in
// the release tree, 402 KiB in the sanitizer tree.
constexpr int32_t MAX_CALL_DEPTH = 200;
// The C stack those calls may take between them, counted from the outermost
// one. Within each call a script may nest C calls of its own (pcall,
// metamethods, coroutines) up to the library's bound on one thread, so the
// count alone does not bound the stack; past this the calls stop with the
// same error. A ring whose scripts each nest 90 protected calls stops at
// about 970 KiB in either tree; with what the last script may nest on top,
// the calls stay well inside the main thread's default 8 MiB.
constexpr size_t MAX_CALL_STACK = 1024 * 1024;

// The error value of a call stopped by either bound.
extern const char* const CALL_DEPTH_ERROR;

// The number of the engine's calls into scripts now running.
int32_t GetCallDepth();

// Calls the function below the nargs arguments on the top of the stack, as
// lua_pcall does without a message handler: the status, with nresults
// results or the error value left on the stack. Past MAX_CALL_DEPTH or
// MAX_CALL_STACK the function is not called and the error value is
// CALL_DEPTH_ERROR; a call stopped by the library's own bound on one thread's
// nested C calls (which the calls of a few threads reach first) gives that
// error too.
int Call(lua_State* state, int nargs, int nresults);

// Whether the value at index is the error of a call stopped by a bound on nesting.
bool IsCallDepthError(lua_State* state, int index);

// Pushes a call's arguments and returns their number (it runs inside the
// protected call, so it may raise a script error).
using PushArguments = int32_t (*)(lua_State* state, const void* context);

enum CallResult : int32_t {
    CALL_DONE = 0,    // ran to its end; its results are on the stack
    CALL_ABSENT = 1,  // no function of that name: nothing was called or left
    CALL_FAILED = 2,  // raised an error, or was stopped: the error value is on the stack
};

// Calls the global function of that name with the nargs values on the top of
// the stack (which are taken) and then the arguments pushArguments (when
// given) pushes, for nresults results. A global that is not a function, or
// whose lookup raises an error (a script whose globals refuse unset names),
// is absent.
CallResult CallGlobal(lua_State* state, const char* name, int nargs, int nresults,
                      PushArguments pushArguments = nullptr, const void* context = nullptr);

// Sets the global of that name to the value on the top of the stack, which is
// popped; false when the script's globals refused it (the error is dropped).
bool SetGlobal(lua_State* state, const char* name);

// Pushes a new table from the global constructor (no arguments, one result)
// with the numeric fields set, and returns true; false, with nothing pushed,
// when the constructor is missing, fails, gives no table or the table refuses
// a field.
bool Construct(lua_State* state, const char* constructor, const char* const* fields = nullptr,
               const lua_Number* values = nullptr, int count = 0);

}  // namespace Script
