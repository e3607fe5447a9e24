// The framework's classes in the class registry and their script method
// tables: which names make objects, how many rows each table has, and how
// the kinds' tables repeat the game object's rows.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "script/Lua_ScriptTable.h"

namespace {

using Strings = std::vector<std::string>;

// Each listed name must make an object whose class name is that same name. The names in the second
// loop must give null, even though several of them have script tables in the next test.
TEST(Brimwork_Registrations, EveryRegisteredClassMakesAnObjectOfThatName) {
    const char* const names[] = {
        "Brimwork::GameObject",      "Brimwork::Sprite",         "Brimwork::Level",
        "Brimwork::Layer",           "Brimwork::Viewport",       "Brimwork::Text",
        "Brimwork::Sound",           "Brimwork::Camera",         "Brimwork::ParticleSystem",
        "Brimwork::ParticleEmitter", "Brimwork::PointEmitter",   "Brimwork::LineEmitter",
        "Brimwork::CircleEmitter",   "Brimwork::DiskEmitter",    "Brimwork::RectangleEmitter",
        "Brimwork::FilledRectangleEmitter", "Brimwork::ParticleSystemBase", "Brimwork::Circle",
        "Brimwork::Line",            "Brimwork::Playlist",       "Brimwork::JukeBox",
        "Object",
    };
    // Pins the list at 22 names, so adding or dropping one without changing this count stops the
    // build.
    static_assert(std::size(names) == 22);
    for (const char* name : names) {
        Core::Object* object = Core::CreateObjectByName(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetClassName(), name);
        object->AddReference();
        object->ReleaseReference();
    }
    for (const char* name : {"Brimwork::Game", "Brimwork::SpriteAnimation", "Brimwork::KivNet", "Brimwork::KivPlayer",
                             "Brimwork::KivGroup", "Brimwork::KivBroadcast"})
        EXPECT_EQ(Core::CreateObjectByName(name), nullptr) << name;
}

// Collects the table's row names in table order through its own methodName accessor. An unknown
// script name gives an empty list, so Has is then false and IndexOf gives -1 for every name.
Strings RowNames(const char* scriptName) {
    const Script::ClassTable* table = Script::FindClassTable(scriptName);
    Strings names;
    if (!table) return names;
    for (size_t i = 0; i < table->methodCount; ++i) names.push_back(table->methodName(table->methods, i));
    return names;
}

bool Has(const Strings& names, const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); }

// The position of a row, or -1.
int IndexOf(const Strings& names, const char* name) {
    auto it = std::find(names.begin(), names.end(), name);
    // Only the first match counts. For {"A", "B", "B"} and "B", this gives 1.
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Checks each table's exact row count. "Object" has a table with 0 rows. The four names in the
// last loop are registered classes (see the test above) but have no table at all.
TEST(Brimwork_Registrations, EachTableHasItsRowCount) {
    const struct {
        const char* table;
        size_t rows;
    } tables[] = {
        {"GameObject", 111}, {"Sprite", 153},         {"Level", 21},          {"Game", 60},
        {"Layer", 27},       {"Viewport", 20},        {"Text", 113},          {"Sound", 123},
        {"Camera", 114},     {"ParticleSystem", 146}, {"SpriteAnimation", 11}, {"ParticleEmitter", 6},
        {"PointEmitter", 6}, {"LineEmitter", 6},      {"CircleEmitter", 6},   {"DiskEmitter", 6},
        {"RectangleEmitter", 6}, {"FilledRectangleEmitter", 6}, {"JukeBox", 17},
        {"KivPlayer", 5},    {"KivGroup", 7},         {"KivBroadcast", 5},    {"KivNet", 14},
        {"Object", 0},
    };
    for (const auto& t : tables) {
        const Script::ClassTable* table = Script::FindClassTable(t.table);
        ASSERT_NE(table, nullptr) << t.table;
        EXPECT_EQ(table->methodCount, t.rows) << t.table;
    }
    for (const char* none : {"ParticleSystemBase", "Circle", "Line", "Playlist"})
        EXPECT_EQ(Script::FindClassTable(none), nullptr) << none;
}

TEST(Brimwork_Registrations, KindTablesRepeatTheGameObjectRowsWithTheirDifferences) {
    const Strings object = RowNames("GameObject");
    ASSERT_EQ(object.size(), 111u);
    // The game object's table starts with ObjectFunction and AddManagedObject and ends with
    // RunScript. The checks below say where each kind moves these rows.
    EXPECT_EQ(object.front(), "ObjectFunction");
    EXPECT_EQ(object[1], "AddManagedObject");
    EXPECT_EQ(object.back(), "RunScript");

    const Strings sprite = RowNames("Sprite");
    EXPECT_FALSE(Has(sprite, "ChangeNetworkOwner"));
    EXPECT_TRUE(Has(sprite, "GetCollidedSpriteData"));
    // Sprite does not keep AddManagedObject at index 1. It sits right after RunScript, the game
    // object's last row, and SaveNetworkData follows it.
    EXPECT_EQ(IndexOf(sprite, "AddManagedObject"), IndexOf(sprite, "RunScript") + 1);
    EXPECT_EQ(IndexOf(sprite, "SaveNetworkData"), IndexOf(sprite, "AddManagedObject") + 1);
    EXPECT_EQ(sprite.back(), "Clone");

    const Strings text = RowNames("Text");
    for (const char* left : {"ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData",
                             "GetCollidedTileMapData", "GetCollidedSpriteData"})
        EXPECT_FALSE(Has(text, left)) << left;
    // Text, unlike Sprite and Camera, keeps AddManagedObject at index 1, as the game object has
    // it.
    EXPECT_EQ(IndexOf(text, "AddManagedObject"), 1);
    EXPECT_EQ(Strings(text.end() - 7, text.end()), (Strings{"SaveNetworkData", "LoadNetworkData", "SetText", "GetText",
                                                             "SetHUDObject", "IsHUDObject", "Clone"}));

    const Strings camera = RowNames("Camera");
    // Camera puts Mount at index 1, and AddManagedObject comes right after LoadNetworkData.
    EXPECT_EQ(IndexOf(camera, "AddManagedObject"), IndexOf(camera, "LoadNetworkData") + 1);
    EXPECT_EQ(camera[1], "Mount");
    EXPECT_EQ(camera.back(), "Clone");

    const Strings particles = RowNames("ParticleSystem");
    EXPECT_EQ(IndexOf(particles, "AddManagedObject") + 1, IndexOf(particles, "SetScript"));
    EXPECT_EQ(Strings(particles.end() - 3, particles.end()), (Strings{"Reset", "Clone", "WarmUp"}));

    // The game object's rows keep their order in every kind.
    for (const char* kind : {"Sprite", "Text", "Sound", "Camera", "ParticleSystem"}) {
        const Strings rows = RowNames(kind);
        int last = -1;
        for (const std::string& name : object) {
            const int at = IndexOf(rows, name.c_str());
            // Rows a kind lacks (at < 0) are skipped. So is AddManagedObject, which Sprite and
            // Camera move. Only the shared, unmoved rows are checked for order.
            if (at < 0 || name == "AddManagedObject") continue;
            // Positions must rise strictly in the game object's order. If GameObject lists A
            // before B and a kind has A at 7 and B at 5, then last is 7 when B is checked, and the
            // check fails for B.
            EXPECT_GT(at, last) << kind << " " << name;
            last = at;
        }
    }
}

}  // namespace
