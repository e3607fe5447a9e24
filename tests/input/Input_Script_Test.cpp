#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "FakeInputSource.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"

using Input::KeyboardImp;
using Input::MouseImp;

namespace {

struct Release {
    void operator()(Core::Object* o) const { o->ReleaseReference(); }
};

// TEMPORARY harness until the script engine lands: metatables whose methods
// call the member bindings with the object removed from the stack.
template <class T, int (T::*Method)(lua_State*)>
int Call(lua_State* L) {
    T* object = *static_cast<T**>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return (object->*Method)(L);
}

struct Row {
    const char* name;
    lua_CFunction function;
};

void Register(lua_State* L, const char* name, std::initializer_list<Row> rows) {
    luaL_newmetatable(L, name);
    lua_newtable(L);
    for (const Row& r : rows) {
        lua_pushcfunction(L, r.function);
        lua_setfield(L, -2, r.name);
    }
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void Push(lua_State* L, void* object, const char* name) {
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = object;
    luaL_getmetatable(L, name);
    lua_setmetatable(L, -2);
}

class InputScript : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_EQ(luaL_dostring(L, "function CreatePoint() return {className='Point2D'} end"), 0);
        using K = KeyboardImp;
        using I = int (K::*)(lua_State*);
        Register(L, "KeyboardImp",
                 {{"IsPressed", Call<K, static_cast<I>(&K::IsPressed)>},
                  {"IsTriggered", Call<K, static_cast<I>(&K::IsTriggered)>},
                  {"IsDown", Call<K, static_cast<I>(&K::IsDown)>}, {"IsUp", Call<K, static_cast<I>(&K::IsUp)>},
                  {"AnyKey", Call<K, static_cast<I>(&K::AnyKey)>},
                  {"GetPressed", Call<K, static_cast<I>(&K::GetPressed)>},
                  {"GetTriggered", Call<K, static_cast<I>(&K::GetTriggered)>},
                  {"GetKeyAsChar", Call<K, static_cast<I>(&K::GetKeyAsChar)>}});
        using M = MouseImp;
        using J = int (M::*)(lua_State*);
        Register(L, "MouseImp",
                 {{"GetPosition", Call<M, static_cast<J>(&M::GetPosition)>},
                  {"GetPositionX", Call<M, static_cast<J>(&M::GetPositionX)>},
                  {"GetPositionY", Call<M, static_cast<J>(&M::GetPositionY)>},
                  {"IsInWindow", Call<M, static_cast<J>(&M::IsInWindow)>},
                  {"IsMoved", Call<M, static_cast<J>(&M::IsMoved)>},
                  {"IsPressed", Call<M, static_cast<J>(&M::IsPressed)>},
                  {"IsTriggered", Call<M, static_cast<J>(&M::IsTriggered)>},
                  {"IsDown", Call<M, static_cast<J>(&M::IsDown)>}, {"IsUp", Call<M, static_cast<J>(&M::IsUp)>},
                  {"IsCursorVisible", Call<M, static_cast<J>(&M::IsCursorVisible)>}});
    }
    void TearDown() override { lua_close(L); }

    std::string Eval(const char* chunk) {
        if (luaL_dostring(L, chunk) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
        lua_settop(L, 0);
        return result;
    }

    lua_State* L = nullptr;
};

}  // namespace

TEST_F(InputScript, KeyboardTable) {
    FakeInputSource source;
    std::unique_ptr<KeyboardImp, Release> k(KeyboardImp::Create());
    k->Update();
    Push(L, k.get(), "KeyboardImp");
    lua_setglobal(L, "keyboard");

    EXPECT_EQ(Eval("return select('#', keyboard:GetPressed()) .. tostring(keyboard:AnyKey())"), "0false");
    source.SetKey(0x41, true);
    source.SetKey(0xA0, true);
    k->Update();
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(keyboard:IsPressed(53)) .. tostring(keyboard:IsTriggered(53.9))", "truetrue"},
        {"return tostring(keyboard:IsDown(53)) .. tostring(keyboard:IsUp(53))", "truefalse"},
        {"return keyboard:GetPressed() .. ',' .. keyboard:GetTriggered()", "53,53"},
        {"return keyboard:GetKeyAsChar(53) .. ',' .. keyboard:GetKeyAsChar(44) .. ',' .. keyboard:GetKeyAsChar(0)",
         "65,33,0"},
        {"return tostring(keyboard:AnyKey())", "true"},
        {"return select('#', keyboard:IsPressed()) .. select('#', keyboard:GetKeyAsChar())", "00"},
        // Codes outside the table, however wild, name no key.
        {"return tostring(keyboard:IsPressed(196)) .. tostring(keyboard:IsPressed(-1)) .. "
         "tostring(keyboard:IsPressed(1e300)) .. tostring(keyboard:IsPressed(0/0)) .. keyboard:GetKeyAsChar(-1e300)",
         "falsefalsefalsefalse0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}

TEST_F(InputScript, MouseTable) {
    FakeInputSource source;
    std::unique_ptr<MouseImp, Release> m(MouseImp::Create());
    static int window;
    m->SetWindow(reinterpret_cast<PAL::Window*>(&window));
    m->Update();
    m->Update();
    source.cursorX = 100 + 30;
    source.cursorY = 50 + 719 - 40;
    source.SetKey(OS::VK_MBUTTON, true);
    m->Update();
    Push(L, m.get(), "MouseImp");
    lua_setglobal(L, "mouse");
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"local p = mouse:GetPosition() return p.className .. p.X .. ',' .. p.Y", "Point2D30,40"},
        {"return mouse:GetPositionX() .. ',' .. mouse:GetPositionY()", "30,40"},
        {"return tostring(mouse:IsInWindow()) .. tostring(mouse:IsMoved()) .. tostring(mouse:IsCursorVisible())",
         "truetruetrue"},
        {"return tostring(mouse:IsPressed(1)) .. tostring(mouse:IsTriggered(1)) .. tostring(mouse:IsDown(1)) .. "
         "tostring(mouse:IsUp(1))",
         "truetruetruefalse"},
        {"return tostring(mouse:IsPressed(0)) .. tostring(mouse:IsPressed(3)) .. select('#', mouse:IsPressed())",
         "falsefalse0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}
