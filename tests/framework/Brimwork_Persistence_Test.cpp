// Levels and layers in streams and in real Lua.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <type_traits>
#include <vector>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Viewport.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_Streams.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;

using TestSupport::Bytes;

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
    Layer* front = loaded->GetLayer(1);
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

// A layer's loaded sets must hold together, or an update later meets an
// object it cannot place: each object once (live or waiting), none waiting
// under a live one's id, every leaving one an object of the layer. A stream
// that breaks this fails; the levels that do load run their frames, and
// their objects know their layer.
TEST(Brimwork_Persistence, LayersWhoseObjectsDoNotHoldTogetherFailToLoad) {
    // Found by fuzzing: a live object under id 0 and one waiting to join,
    // read after the id counter restarted (as before a saved game is read):
    // the waiting one takes id 0 too.
    static const uint8_t liveAndWaiting[] = {
        0x01, 0x0F, 0x00, 0x00, 0x00, 0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x4C,
        0x65, 0x76, 0x65, 0x6C, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x0F, 0x00, 0x00,
        0x00, 0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x4C, 0x61, 0x79, 0x65, 0x72,
        0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x62, 0x61, 0x63, 0x6B, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x14,
        0x00, 0x00, 0x00, 0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x47, 0x61, 0x6D,
        0x65, 0x4F, 0x62, 0x6A, 0x65, 0x63, 0x74, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x65,
        0x76, 0x65, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
        0x14, 0x00, 0x00, 0x00, 0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x47, 0x61,
        0x6D, 0x65, 0x4F, 0x62, 0x6A, 0x65, 0x63, 0x74, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x14, 0x00, 0x00, 0x00, 0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x47,
        0x61, 0x6D, 0x65, 0x4F, 0x62, 0x6A, 0x65, 0x63, 0x74, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x01, 0x14, 0x00, 0x00, 0x00, 0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A,
        0x47, 0x61, 0x6D, 0x65, 0x4F, 0x62, 0x6A, 0x65, 0x63, 0x74, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x12, 0x00, 0x00, 0x00, 0x42, 0x72, 0x69,
        0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x56, 0x69, 0x65, 0x77, 0x70, 0x6F, 0x72, 0x74, 0x05,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x80, 0x3F, 0x04, 0x00, 0x00, 0x00, 0x73, 0x65, 0x65, 0x64, 0x01, 0x11, 0x00, 0x00, 0x00,
        0x42, 0x72, 0x69, 0x6D, 0x77, 0x6F, 0x72, 0x6B, 0x3A, 0x3A, 0x4A, 0x75, 0x6B, 0x65, 0x42, 0x6F,
        0x78, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    };
    // A one-layer level; the layer's sets are written by hand.
    auto level = [](auto writeSets) {
        Core::MemoryFile file;
        Core::WriteByte(file, 1);
        Core::WriteString(file, "Brimwork::Level");
        Core::WriteInt32(file, 1);
        Core::WriteInt32(file, 1);  // one layer
        Core::WriteByte(file, 1);
        Core::WriteString(file, "Brimwork::Layer");
        Core::WriteInt32(file, 2);
        Core::WriteString(file, "layer");
        for (float value : {0.0f, 1.0f, 1.0f, 0.0f}) Core::WriteFloat(file, value);
        Core::WriteInt32(file, 0);  // index
        Core::WriteBool(file, false);
        Core::WriteByte(file, 0);
        Core::WriteInt32(file, 0);  // no names
        writeSets(file);
        Core::WriteBool(file, false);
        Core::WriteBool(file, false);
        for (int i = 0; i < 2; ++i) Math::WriteColor(file, Math::Color());
        Math::WriteVector2D(file, Math::Vector2D());
        for (int i = 0; i < 3; ++i) Core::WriteInt32(file, 0);
        Core::WriteInt32(file, 0);  // no viewports
        Math::WriteColor(file, Math::Color());
        Core::WriteString(file, "level");
        Core::WriteByte(file, 0);  // no jukebox
        Core::WriteBool(file, false);
        Core::WriteBool(file, false);
        Core::WriteInt32(file, 0);  // no script
        return Bytes(file);
    };
    // A reference to a game object; the first one carries the block a new
    // object saves.
    auto object = [](Core::File& file, int32_t id, bool first) {
        Core::WriteByte(file, 1);
        Core::WriteString(file, "Brimwork::GameObject");
        Core::WriteInt32(file, id);
        if (!first) return;
        Core::SmartPointer<GameObject> fresh(new GameObject());
        Core::MemoryFile block;
        fresh->Save(block);
        file.Write(block.GetBuffer().GetData(), block.GetBuffer().GetSize());
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"waiting under a live one's id", std::vector<uint8_t>(std::begin(liveAndWaiting), std::end(liveAndWaiting)), false},
        {"waiting twice", level([&](Core::File& f) {
             Core::WriteInt32(f, 0);
             Core::WriteInt32(f, 2);
             object(f, 3, true);
             object(f, 3, false);
             Core::WriteInt32(f, 0);
         }),
         false},
        {"live under two ids", level([&](Core::File& f) {
             Core::WriteInt32(f, 2);
             Core::WriteUInt32(f, 7);
             object(f, 3, true);
             Core::WriteUInt32(f, 8);
             object(f, 3, false);
             Core::WriteInt32(f, 0);
             Core::WriteInt32(f, 0);
         }),
         false},
        {"leaving but not in the layer", level([&](Core::File& f) {
             Core::WriteInt32(f, 0);
             Core::WriteInt32(f, 0);
             Core::WriteInt32(f, 1);
             object(f, 3, true);
         }),
         false},
        {"one live, one waiting and leaving again", level([&](Core::File& f) {
             Core::WriteInt32(f, 1);
             Core::WriteUInt32(f, 7);
             object(f, 3, true);
             Core::WriteInt32(f, 1);
             object(f, 4, true);
             Core::WriteInt32(f, 1);
             object(f, 4, false);
         }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject::ResetIdCounter();
        Core::MemoryFile reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        Core::SmartPointer<Level> loaded;
        Core::ReadObjectPointer(reader, loaded);
        EXPECT_EQ(!reader.HasFailed(), c.loads);
        EXPECT_EQ(loaded.Get() != nullptr, c.loads);
        if (!loaded) continue;
        EXPECT_EQ(reader.GetRemaining(), 0);
        Layer* layer = loaded->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        std::vector<GameObject*> live;
        layer->GetGameObjects(live);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0]->GetLayer(), layer);  // a loaded object belongs to its layer
        for (int frame = 0; frame < 3; ++frame) {
            loaded->UpdateLayers(0.016f);
            loaded->PostUpdateLayers(0.016f);
            loaded->LateUpdateLayers(0.016f);
        }
        // The waiting one joined and left again; the live one stays.
        const GameObject* stays = live[0];
        layer->GetGameObjects(live);
        ASSERT_EQ(live.size(), 1u);
        EXPECT_EQ(live[0], stays);
        EXPECT_EQ(layer->GetPendingAdditionsCount(), 0u);
        loaded->Unload();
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
        level->GetLayer(0)->AddGameObject(new GameObject());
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

    level->GetLayer(0)->Update(0.0f);
    EXPECT_EQ(lua.Eval("return level:GetLayer(0):GetGameObjectsCount()"), "1");
    EXPECT_EQ(lua.Eval("return #level:GetGameObjects()"), "1");
}

// GetLayer and GetViewport share their names with the script rows; a literal
// 0 (a null pointer constant too) reaches the index calls.
TEST_F(Brimwork_Script, ALiteralZeroReachesTheIndexCalls) {
    static_assert(std::is_same_v<decltype(level->GetLayer(0)), Layer*>);
    static_assert(std::is_same_v<decltype(level->GetViewport(0)), Brimwork::Viewport*>);
    ASSERT_NE(level->GetLayer(0), nullptr);
    EXPECT_EQ(level->GetLayer(0)->GetName(), Core::String("zero"));
    EXPECT_EQ(level->GetViewport(0), nullptr);
    auto* viewport = new Brimwork::Viewport();
    level->AddViewport(viewport);
    EXPECT_EQ(level->GetViewport(0), viewport);
}

}  // namespace
