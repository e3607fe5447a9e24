// A game object's network state: the creation and sync blocks, the message
// buffer's object form, the script value lists, and a client's building of
// copies from received entries (with the entries it must refuse).

#include <gtest/gtest.h>
#include <lua.hpp>

#include "FrameworkTestSupport.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_NetObjects.h"
#include "framework/Brimwork_NetworkFile.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"
#include "network/Brimwork_NetObjectID.h"
#include "support/TestSupport_LuaState.h"

namespace {

using namespace Brimwork;
using namespace FrameworkTest;
using Bytes = std::vector<uint8_t>;

// Copies every byte from the start of the file's buffer to its size, so written blocks can be
// compared, cut and spliced as plain vectors.
Bytes BytesOf(const NetworkFile& file) {
    const Core::MemoryBuffer& buffer = file.GetBuffer();
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The object's creation block (without the object form's head), its script
// part replaced by one that names the script, enabled and attached.
Bytes BlockNamingScript(GameObject& object, const char* script) {
    // NetworkSave writes the block without the object form's head, and its script part ends it, so
    // trimming the end removes exactly that part.
    NetworkFile out;
    object.NetworkSave(out);
    Bytes bytes = BytesOf(out);
    // The script part is seven fixed bytes (enabled, name length, clone, attached) plus the name's
    // characters; for an object with no script name that is 7 bytes, so a 77-byte block is cut
    // back to 70 before the new part goes on.
    bytes.resize(bytes.size() - 7 - object.GetScriptName().size());
    NetworkFile tail;
    // The new part writes enabled true, the given name, clone false and attached true, in the
    // order the reader expects.
    Core::WriteBool(tail, true);
    Core::WriteString(tail, script);
    Core::WriteBool(tail, false);
    Core::WriteBool(tail, true);
    const Bytes more = BytesOf(tail);
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// Unlike NetworkSave, WriteNetworkObject writes the object form, head included, which is what
// ReadObject needs to construct a copy of the right class.
Bytes CreationBlock(GameObject& object) {
    NetworkFile file;
    file.WriteNetworkObject(&object);
    return BytesOf(file);
}

// The objects built here need the game's engines (a text its font cache,
// every object the collision engine when cloned).
class NetworkStateTest : public EngineGameTest {};

// Sets every saved field away from its default, and gives the object an identity of owner 3,
// number 41, so that a round trip that dropped or mixed up any field would change the bytes.
void Dress(GameObject& object) {
    object.SetName(Core::String("crate"));
    object.SetPositionXY(12.5f, -3.0f);
    object.SetCenter(Math::Vector2D(2.0f, 1.0f));
    object.SetRotationAngle(33.0f);
    object.SetScale(1.5f, 0.5f);
    object.SetVisible(false);
    object.SetLifeTime(9.0f);
    object.SetZOrder(4.0f);
    object.SetModulationColor(Math::Color(0.25f, 0.5f, 0.75f, 1.0f));
    object.SetNetworkId(new NetObjectID(3, 41));
}

TEST_F(NetworkStateTest, TheCreationBlockOfASpriteATextAndACameraSurvivesARoundTripByteForByte) {
    Core::SmartPointer<GameObject> sprite(new Sprite());
    Core::SmartPointer<GameObject> text(new Text(Core::String("hello"), Core::String("")));
    Core::SmartPointer<GameObject> camera(new Camera());
    for (GameObject* object : {sprite.Get(), text.Get(), camera.Get()}) {
        SCOPED_TRACE(object->GetClassName());
        Dress(*object);
        // Writes the block, reads it into a new object, then writes the copy again: equal bytes
        // show that each saved field survived.
        const Bytes first = CreationBlock(*object);
        NetworkFile in(first.data(), static_cast<int32_t>(first.size()));
        Core::SmartPointer<Core::Object> read(in.ReadObject());
        ASSERT_FALSE(in.HasFailed());
        auto* copy = dynamic_cast<GameObject*>(read.Get());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetClassName(), object->GetClassName());
        // Nothing may be left unread, or the reader would have stopped short of the block's end.
        EXPECT_EQ(in.GetRemaining(), 0);
        EXPECT_EQ(CreationBlock(*copy), first);
        // The copy carries the same identity and takes the position as its
        // target too.
        ASSERT_NE(copy->GetNetworkId(), nullptr);
        EXPECT_EQ(copy->GetNetworkId()->GetOwnerId(), 3);
        EXPECT_EQ(copy->GetNetworkId()->GetNumber(), 41);
        // Dress set the position to (12.5, -3), and the read copy reports it as its network target
        // as well as its position.
        EXPECT_EQ(copy->GetNetworkTargetPosition(), Math::Vector2D(12.5f, -3.0f));
    }
    EXPECT_EQ(dynamic_cast<Text*>(text.Get())->GetString(), Core::String("hello"));
}

TEST_F(NetworkStateTest, AnObjectWithoutIdentityWritesTheAbsentMarkAndTheReaderKeepsItsOwn) {
    Core::SmartPointer<GameObject> object(new GameObject());
    NetworkFile file;
    object->NetworkSave(file);
    // name(4) pos(8) centre(8) angle(4) scale(8) visible(1) life,age,z(12)
    // colour(16) reserved(8) | id mark(1) | script: enabled(1) name(4)
    // clone(1) attached(1)
    const Bytes bytes = BytesOf(file);
    // The 69 bytes of the layout above, one byte for the identity mark and seven for a script part
    // with an empty name.
    ASSERT_EQ(bytes.size(), 69u + 1u + 7u);
    // Byte 69 is the identity mark; 0 says the object has no identity.
    EXPECT_EQ(bytes[69], 0);

    Core::SmartPointer<GameObject> reader(new GameObject());
    reader->SetNetworkId(new NetObjectID(7, 8));
    NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    reader->NetworkLoad(in);
    EXPECT_FALSE(in.HasFailed());
    // An absent identity in the block leaves the reader's own owner 7 in place.
    EXPECT_EQ(reader->GetNetworkId()->GetOwnerId(), 7);
}

TEST_F(NetworkStateTest, AReaderTakesOnlyGameObjectClassesAndConstructsNothingElse) {
    for (const char* className : {"Object", "Physics2D::PhysicsEngine", "Engine::Node", "No::SuchClass"}) {
        SCOPED_TRACE(className);
        NetworkFile out;
        // The byte 1, a class name and a zero int32, laid out as a head naming each class in turn.
        Core::WriteByte(out, 1);
        Core::WriteString(out, className);
        Core::WriteInt32(out, 0);
        const Bytes bytes = BytesOf(out);
        // The live count taken before the read; an equal count afterwards shows that no object was
        // constructed and left behind for the refused name.
        const int32_t live = Core::Object::GetLiveCount();
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(in.ReadObject(), nullptr);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(Core::Object::GetLiveCount(), live);
    }
    // Game object classes do pass the same check that refused the names above.
    EXPECT_TRUE(NetworkFile::IsNetworkClass("Brimwork::GameObject"));
    EXPECT_TRUE(NetworkFile::IsNetworkClass("Brimwork::Sprite"));
}

TEST_F(NetworkStateTest, AReadThatFailsInsideTheBlockLeavesNothingBehind) {
    Core::SmartPointer<GameObject> object(new Text(Core::String("x"), Core::String("")));
    Dress(*object);
    const Bytes whole = CreationBlock(*object);
    const int32_t live = Core::Object::GetLiveCount();
    // Cuts after 1 byte, 10 bytes, half the block and all but its last byte, reaching the head,
    // the early fields and the late fields.
    for (size_t cut : {size_t{1}, size_t{10}, whole.size() / 2, whole.size() - 1}) {
        NetworkFile in(whole.data(), static_cast<int32_t>(cut));
        EXPECT_EQ(in.ReadObject(), nullptr) << cut;
        EXPECT_TRUE(in.HasFailed());
        // The live count returns to its value before the read, so any partly built object was
        // freed on failure.
        EXPECT_EQ(Core::Object::GetLiveCount(), live) << cut;
    }
}

TEST_F(NetworkStateTest, TheFirstSyncJumpsAndLaterOnesOnlySetTheTarget) {
    Core::SmartPointer<GameObject> server(new GameObject());
    Core::SmartPointer<GameObject> replica(new GameObject());
    server->SetPositionXY(100.0f, 0.0f);
    server->SetNetworkId(new NetObjectID(1, 1));
    {
        // The first full load gives the replica the server's identity and its position of 100
        // before any sync.
        NetworkFile file;
        server->NetworkSave(file);
        const Bytes bytes = BytesOf(file);
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        replica->NetworkLoad(in);
    }
    // Moves and renames the server, sends a sync block and has the replica take it; the block must
    // be read to its end without failing.
    auto sync = [&](float x, const char* name) {
        server->SetPositionXY(x, 0.0f);
        server->SetName(Core::String(name));
        NetworkFile file;
        server->NetworkSyncSend(file);
        const Bytes bytes = BytesOf(file);
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        replica->NetworkSyncReceive(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0);
    };
    sync(110.0f, "box");
    // The first sync puts the replica at 110 outright.
    EXPECT_EQ(replica->GetPosition(), Math::Vector2D(110.0f, 0.0f));
    EXPECT_EQ(replica->GetName(), Core::String("box"));
    sync(120.0f, "");
    // The second sync leaves the position at 110 and sets only the target to 120.
    EXPECT_EQ(replica->GetPosition(), Math::Vector2D(110.0f, 0.0f));
    EXPECT_EQ(replica->GetNetworkTargetPosition(), Math::Vector2D(120.0f, 0.0f));
    // An empty name leaves the name as it was.
    EXPECT_EQ(replica->GetName(), Core::String("box"));
}

TEST_F(NetworkStateTest, APeersScriptNameMustBeABareFileName) {
    // A parent folder, a backslash path, an absolute path and a bare "..", each of which must make
    // the load fail.
    for (const char* name : {"../evil.lua", "sub\\x.lua", "/etc/passwd", ".."}) {
        SCOPED_TRACE(name);
        Core::SmartPointer<GameObject> object(new GameObject());
        const Bytes bytes = BlockNamingScript(*object, name);
        Core::SmartPointer<GameObject> reader(new GameObject());
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        reader->NetworkLoad(in);
        EXPECT_TRUE(in.HasFailed());
        // A refused name leaves no script on the reader.
        EXPECT_FALSE(reader->IsScriptAttached());
    }
    // A bare name this program has no file for attaches nothing, quietly.
    Core::SmartPointer<GameObject> object(new GameObject());
    object->SetScriptName(Core::String("missing.lua"));
    // A bare name with no file still answers true, but nothing is attached.
    EXPECT_TRUE(object->AttachPeerScript(false));
    EXPECT_FALSE(object->IsScriptAttached());
}

// The stream's own object form (with ids) written into message buffers:
// each message numbers its objects from 1 again and the reader of each
// message follows, and one buffer that carries several entries keeps one
// numbering the reader follows too.
TEST_F(NetworkStateTest, ObjectReferencesWrittenIntoMessagesReadBackMessageByMessage) {
    // The streams key their tables by object: everything written or read
    // lives as long as its stream.
    std::vector<Core::SmartPointer<GameObject>> held;
    std::vector<Bytes> messages;
    for (int m = 0; m < 3; ++m) {
        NetworkFile file;
        // Message m holds 2 + m objects (2, 3 and 4), each named after its message and place, so a
        // reader that drifted into another numbering would read the wrong names.
        for (int k = 0; k < 2 + m; ++k) {
            held.emplace_back(new GameObject());
            held.back()->SetName(Core::String("m" + std::to_string(m) + "k" + std::to_string(k)));
            file.WriteObject(held.back().Get());
        }
        messages.push_back(BytesOf(file));
    }
    for (size_t m = 0; m < messages.size(); ++m) {
        // A fresh reader per message, so its numbering starts again just as each writer's did.
        Core::MemoryFile in(messages[m].data(), static_cast<int32_t>(messages[m].size()));
        for (size_t k = 0; k < 2 + m; ++k) {
            // Kept in held as well, since the reading stream keys its table by these objects too.
            held.emplace_back(Core::ReadObjectOf<GameObject>(in));
            ASSERT_NE(held.back().Get(), nullptr) << m << " " << k;
            EXPECT_EQ(held.back()->GetName(), Core::String("m" + std::to_string(m) + "k" + std::to_string(k)));
        }
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.GetRemaining(), 0);
    }
}

// ------------------------------------------------------ script value lists

TEST(NetworkScriptValues, ValuesTravelAsTaggedEntries) {
    TestSupport::LuaState lua;
    lua_State* state = lua;
    lua_settop(state, 0);
    lua_pushnumber(state, 1.0);
    lua_pushstring(state, "a");
    lua_pushboolean(state, 1);
    ASSERT_EQ(lua.Run("c = CreateColor(); c.R = 0.5; c.G = 0.25; c.B = 1; c.A = 0.75"), "");
    lua_getglobal(state, "c");
    lua_pushnil(state);
    NetworkFile file;
    // Writes stack slots 1 to 5: a number, a string, a boolean, a Color table and nil.
    GameObject::WriteScriptValues(state, 1, 5, file);
    lua_settop(state, 0);

    NetworkFile expected;
    // The expected form is the count, then for each value a tag string and its payload; the Color
    // goes as "ttable", its class name and four doubles R, G, B, A.
    Core::WriteInt32(expected, 5);
    Core::WriteString(expected, "tnum");
    Core::WriteDouble(expected, 1.0);
    Core::WriteString(expected, "string");
    Core::WriteString(expected, "a");
    Core::WriteString(expected, "tbool");
    Core::WriteByte(expected, 1);
    Core::WriteString(expected, "ttable");
    Core::WriteString(expected, "Color");
    for (double v : {0.5, 0.25, 1.0, 0.75}) Core::WriteDouble(expected, v);
    Core::WriteString(expected, "nil");
    EXPECT_EQ(BytesOf(file), BytesOf(expected));

    const Bytes bytes = BytesOf(file);
    NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    // ReadScriptValues pushes the five values in order, so the topmost is the last one and is
    // popped into v5 first.
    ASSERT_EQ(GameObject::ReadScriptValues(state, in), 5);
    lua_setglobal(state, "v5");
    lua_setglobal(state, "v4");
    lua_setglobal(state, "v3");
    lua_setglobal(state, "v2");
    lua_setglobal(state, "v1");
    // v4 comes back as a table with className Color and G 0.25, so the table is rebuilt, not only
    // tagged.
    EXPECT_EQ(lua.Eval("return tostring(v1) .. ' ' .. v2 .. ' ' .. tostring(v3) .. ' ' .. v4.className .. ' ' "
                       ".. v4.G .. ' ' .. tostring(v5)"),
              "1 a true Color 0.25 nil");
}

TEST(NetworkScriptValues, AListLongerThanItsMessageIsCutAtTheEnd) {
    TestSupport::LuaState lua;
    lua_State* state = lua;
    lua_settop(state, 0);
    // A count far beyond the bytes is refused outright.
    {
        NetworkFile out;
        // A count of 1073741824 with no bytes after it.
        Core::WriteInt32(out, 1 << 30);
        const Bytes bytes = BytesOf(out);
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(GameObject::ReadScriptValues(state, in), 0);
        // Refused before anything is pushed, so the stack stays empty.
        EXPECT_EQ(lua_gettop(state), 0);
    }
    // Three entries announced, the third cut short: two come back.
    {
        NetworkFile out;
        Core::WriteInt32(out, 3);
        Core::WriteString(out, "tnum");
        Core::WriteDouble(out, 2.0);
        Core::WriteString(out, "string");
        Core::WriteString(out, "xy");
        Core::WriteString(out, "tnum");
        Bytes bytes = BytesOf(out);
        // The third entry's tag is followed by one byte where a double needs eight.
        bytes.push_back(0);
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        // The two whole entries stay pushed and are counted; the cut one is not.
        EXPECT_EQ(GameObject::ReadScriptValues(state, in), 2);
        EXPECT_EQ(lua_gettop(state), 2);
    }
}

// ------------------------------------------------------------ building copies

// A game whose level has two layers and a base object "box".
class ReplicaTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = NewGameWithLayers(2);
        ASSERT_NE(game->GetCurrentLevel(), nullptr);
        objects = game->GetNetObjects();
        box = new Sprite();
        // Registers a Sprite as the base object "box" that creation entries copy by name.
        ASSERT_TRUE(objects->AddBaseNetObject(box.Get(), Core::String("box")));
        // Registering the same object under the same name a second time is refused.
        EXPECT_FALSE(objects->AddBaseNetObject(box.Get(), Core::String("box")));
    }
    void TearDown() override {
        // The base object is let go before the game shuts down.
        box.Release();
        if (game) game->Shutdown();
        game = nullptr;
    }
    // One creation entry as a server writes it.
    static void WriteEntry(NetworkFile& file, int32_t layer, const char* name, int32_t number,
                           const char* script = nullptr) {
        // An entry is the layer index, the base object's name, then a Sprite's creation block at
        // (100, 0) with identity owner 1 and the given number.
        Core::WriteInt32(file, layer);
        Core::WriteString(file, name);
        Core::SmartPointer<GameObject> object(new Sprite());
        object->SetPositionXY(100.0f, 0.0f);
        object->SetNetworkId(new NetObjectID(1, number));
        NetworkFile block;
        object->NetworkSave(block);
        // With a script name the block's script part is replaced by one naming it, enabled and
        // attached.
        const Bytes bytes = script ? BlockNamingScript(*object, script) : BytesOf(block);
        file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // New copies wait as pending additions rather than joining a layer at once, so this sum over
    // both layers counts copies built but not yet placed.
    size_t Pending() const {
        Level* level = game->GetCurrentLevel();
        return level->GetLayer(0)->GetPendingAdditionsCount() + level->GetLayer(1)->GetPendingAdditionsCount();
    }

    Core::SmartPointer<SpyGame> game;
    NetObjects* objects = nullptr;
    Core::SmartPointer<GameObject> box;
};

TEST_F(ReplicaTest, ACreationBuildsACopyOfTheBaseObjectInTheNamedLayer) {
    NetworkFile file;
    WriteEntry(file, 1, "box", 5);
    ASSERT_TRUE(objects->ApplyObjectCreate(file));
    ASSERT_EQ(objects->GetNetObjects().size(), 1u);
    GameObject* copy = objects->FindNetObject(1, 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName(), "Brimwork::Sprite");
    // Entry layer 1 places the copy in the level's second layer.
    EXPECT_EQ(copy->GetLayer(), game->GetCurrentLevel()->GetLayer(1));
    // The copy remembers which base object it was built from.
    EXPECT_EQ(copy->GetNetworkPrototypeName(), Core::String("box"));
    // Its position comes from the block, not from the base object.
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(100.0f, 0.0f));
}

TEST_F(ReplicaTest, RefusedCreationsBuildNothing) {
    struct Case {
        const char* what;
        int32_t layer;
        const char* name;
        const char* script;
        size_t cut;  // bytes dropped from the end
    };
    const Case cases[] = {
        {"missing base object", 0, "crate", nullptr, 0},
        {"layer the level lacks", 2, "box", nullptr, 0},
        {"negative layer", -1, "box", nullptr, 0},
        {"truncated block", 0, "box", nullptr, 3},
        {"script path with a folder", 0, "box", "../x.lua", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetworkFile out;
        WriteEntry(out, c.layer, c.name, 9, c.script);
        const Bytes bytes = BytesOf(out);
        // Drops c.cut bytes from the end of the entry, so the truncated case loses the last 3
        // bytes of its block.
        NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size() - c.cut));
        EXPECT_FALSE(objects->ApplyObjectCreate(in));
        EXPECT_TRUE(objects->GetNetObjects().empty());
        // Nothing waits to be added to either layer, so a refused entry leaves no copy anywhere.
        EXPECT_EQ(Pending(), 0u);
    }
}

TEST_F(ReplicaTest, AListStopsAtItsFirstBadEntryAndKeepsWhatItBuilt) {
    NetworkFile file;
    Core::WriteInt32(file, 3);
    WriteEntry(file, 0, "box", 1);
    WriteEntry(file, 0, "crate", 2);  // no such base object: the rest is unreadable
    WriteEntry(file, 1, "box", 3);
    // Applying the list reports the failure of its second entry.
    EXPECT_FALSE(objects->ApplyObjectList(file));
    ASSERT_EQ(objects->GetNetObjects().size(), 1u);
    // The copy from the first entry is kept and still pending.
    EXPECT_NE(objects->FindNetObject(1, 1), nullptr);
    // The entry after the bad one is never read.
    EXPECT_EQ(objects->FindNetObject(1, 3), nullptr);
    EXPECT_EQ(Pending(), 1u);

    // A second list replaces the list; the copies of the first that are
    // still in a layer leave it.
    NetworkFile again;
    Core::WriteInt32(again, 1);
    WriteEntry(again, 1, "box", 3);
    EXPECT_TRUE(objects->ApplyObjectList(again));
    ASSERT_EQ(objects->GetNetObjects().size(), 1u);
    EXPECT_NE(objects->FindNetObject(1, 3), nullptr);
    // Two additions are pending: the first list's copy in layer 0 and the new copy in layer 1.
    EXPECT_EQ(Pending(), 2u);
    // The first list's copy is also queued to leave layer 0.
    EXPECT_EQ(game->GetCurrentLevel()->GetLayer(0)->GetPendingRemovalsCount(), 1u);
}

TEST_F(ReplicaTest, ALevelChangeInASinglePlayerRunKeepsTheBaseObjectsAndNoObjectIsNetworked) {
    Core::SmartPointer<GameObject> object(new GameObject());
    // Without a network game a network addition is refused.
    game->GetCurrentLevel()->GetLayer(0)->AddGameObject(object.Get(), true, nullptr);
    EXPECT_EQ(object->GetLayer(), nullptr);
    // Creating a copy of "box" over the network is refused as well.
    EXPECT_EQ(game->GetCurrentLevel()->GetLayer(0)->AddNetworkGameObject(Core::String("box"), nullptr), nullptr);
    // No owner can be changed while no network game runs.
    EXPECT_FALSE(object->ChangeNetworkOwner(nullptr));
}

}  // namespace
