// Levels and layers in streams and in real Lua.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Viewport.h"
#include "support/TestSupport_LuaState.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;

std::vector<uint8_t> Bytes(const Core::MemoryFile& file) {
    const Core::MemoryBuffer& buffer = file.GetBuffer();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// A level with every field away from its default: two layers with live,
// pending and leaving objects, a viewport and a jukebox.
Core::SmartPointer<Level> MakeLevel() {
    Core::SmartPointer<Level> level(new Level());
    level->SetName("caves");
    level->SetClearColor(Math::Color(0.1f, 0.2f, 0.3f, 0.4f));
    level->SetClearBackBuffer(true);
    const char* names[] = {"back", "front"};
    for (int i = 0; i < 2; ++i) {
        auto* layer = new Layer(0.0f);
        layer->SetName(names[i]);
        layer->SetZOrder(-1.5f * static_cast<float>(i + 1));
        layer->SetScale(2.0f, 3.0f + static_cast<float>(i));
        layer->SetRotation(12.5f);
        layer->SetCollisionPartition(Math::Vector2D(-5.0f, 7.0f), 1280, 720, 100);
        layer->SetCollisionDataColor(Math::Color(0.5f, 0.25f, 0.125f, 1.0f));
        layer->SetLayerPartitionColor(Math::Color(0.75f, 0.5f, 0.25f, 0.5f));
        level->AddLayer(layer);
        for (int k = 0; k < 3; ++k) {
            auto* object = new GameObject();
            object->SetName(Core::String(k == 1 ? std::string("twin") : "solo" + std::to_string(k)));
            layer->AddGameObject(object);
        }
        layer->Update(0.1f);  // the three are live now
        std::vector<GameObject*> live;
        layer->GetGameObjects(live);
        layer->RemoveGameObject(live[0]);                 // pending removal
        layer->AddGameObject(new GameObject());           // pending addition
    }
    level->AddViewport(new Brimwork::Viewport());
    level->SetJukeBox(new Brimwork::JukeBox());
    return level;
}

TEST(Brimwork_Persistence, LevelSaveLoadSaveIsByteIdentical) {
    Core::SmartPointer<Level> level = MakeLevel();
    // A jukebox gains a fresh "Default" playlist at every load, so a level
    // holding one cannot come back byte for byte; the jukebox's own tests
    // follow it through a level's stream.
    level->SetJukeBox(nullptr);
    Core::MemoryFile first;
    first.WriteObject(level.Get());
    ASSERT_FALSE(first.HasFailed());

    Core::MemoryFile reader(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    Core::SmartPointer<Level> loaded;
    Core::ReadObjectPointer(reader, loaded);
    ASSERT_FALSE(reader.HasFailed());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(reader.GetRemaining(), 0);

    Core::MemoryFile second;
    second.WriteObject(loaded.Get());
    EXPECT_EQ(Bytes(first), Bytes(second));

    // Read back, the fields are the saved ones, not defaults.
    EXPECT_EQ(loaded->GetName(), "caves");
    EXPECT_TRUE(loaded->GetClearBackBuffer());
    EXPECT_EQ(loaded->GetClearColor().b, 0.3f);
    ASSERT_EQ(loaded->GetLayersCount(), 2);
    Layer* front = loaded->GetLayer(1u);
    EXPECT_EQ(front->GetName(), "front");
    EXPECT_EQ(front->GetIndex(), 1u);
    EXPECT_EQ(front->GetScale().y, 4.0f);
    EXPECT_EQ(front->GetPartitionWidth(), 1280);
    EXPECT_EQ(front->GetGameObjectsCount(), 3);
    EXPECT_EQ(front->GetPendingAdditionsCount(), 1u);
    EXPECT_EQ(front->GetPendingRemovalsCount(), 1u);
    std::vector<GameObject*> twins;
    front->GetGameObjectsByName("twin", twins);
    EXPECT_EQ(twins.size(), 1u);
    EXPECT_EQ(loaded->GetViewportsCount(), 1);
    EXPECT_EQ(loaded->GetJukeBox(), nullptr);
    level->Unload();
    loaded->Unload();
}

TEST(Brimwork_Persistence, DamagedLevelsFailTheStreamWithoutHarm) {
    Core::SmartPointer<Level> level = MakeLevel();
    Core::MemoryFile saved;
    saved.WriteObject(level.Get());
    const std::vector<uint8_t> bytes = Bytes(saved);
    level->Unload();
    // Every cut of a valid stream, and a few overwritten counts.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(cut));
        Core::SmartPointer<Level> loaded;
        Core::ReadObjectPointer(reader, loaded);
        EXPECT_TRUE(reader.HasFailed()) << cut;
        if (loaded) loaded->Unload();
    }
    for (size_t at = 0; at + 4 <= bytes.size(); at += 13) {
        std::vector<uint8_t> damaged = bytes;
        damaged[at] = damaged[at + 1] = damaged[at + 2] = 0x7F;
        Core::MemoryFile reader(damaged.data(), static_cast<int32_t>(damaged.size()));
        Core::SmartPointer<Level> loaded;
        Core::ReadObjectPointer(reader, loaded);
        if (loaded) loaded->Unload();
    }
}

class Brimwork_Script : public ::testing::Test {
protected:
    void SetUp() override {
        level = new Level();
        const char* names[] = {"zero", "one", "two"};
        for (const char* name : names) {
            auto* layer = new Layer(0.0f);
            layer->SetName(name);
            level->AddLayer(layer);
        }
        level->GetLayer(0u)->AddGameObject(new GameObject());
        level->PushToLua(lua);
        lua_setglobal(lua, "level");
    }
    void TearDown() override { level->Unload(); }

    Core::SmartPointer<Level> level;
    TestSupport::LuaState lua;
};

TEST_F(Brimwork_Script, LevelAndLayerMethodsFromLua) {
    struct Row {
        const char* chunk;
        const char* expected;
    };
    const Row rows[] = {
        {"return level:GetLayer(1.9):GetName()", "one"},
        // No result at all, not even nil, for what is not there.
        {"return select('#', level:GetLayer(-1))", "0"},
        {"return select('#', level:GetLayer(3))", "0"},
        {"return level:GetLayer('two'):GetIndex()", "2"},
        {"return select('#', level:GetLayer('none'))", "0"},
        {"return level:GetLayersCount()", "3"},
        {"return tostring(level:GetClearBackBuffer())", "false"},
        {"local c = level:GetClearColor() return c.R .. ' ' .. c.A", "0 1"},
        {"level:SetClearColor({R = 1, G = 0.5, B = 0, A = 1}) return level:GetClearColor().G", "0.5"},
        {"level:SetName('cave') return level:GetName()", "cave"},
        // A pending addition is not counted, nor listed.
        {"return level:GetLayer(0):GetGameObjectsCount()", "0"},
        {"return #level:GetGameObjects()", "0"},
        {"local l = level:GetLayer(1) l:SetScale(2, 3) local s = l:GetScale() return s.X .. ' ' .. s.Y", "2 3"},
        {"local l = level:GetLayer(1) l:SetScale(2) return l:GetScale().Y", "3"},
        {"local l = level:GetLayer(2) l:SetRotation(45) return l:GetRotation()", "45"},
        {"return tostring(level:GetJukeBox())", "nil"},
        {"return level:GetViewportsCount()", "0"},
        {"return select('#', level:ObjectFunction('Anything'))", "0"},
    };
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;

    level->GetLayer(0u)->Update(0.0f);
    EXPECT_EQ(lua.Eval("return level:GetLayer(0):GetGameObjectsCount()"), "1");
    EXPECT_EQ(lua.Eval("return #level:GetGameObjects()"), "1");
}

}  // namespace
