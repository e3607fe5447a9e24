// A game object's saved block byte for byte, reading it back, damaged
// blocks, the owner of a restored collision object, and clones.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"
#include "os/OS_Path.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

#include <lua.hpp>

namespace {

using Brimwork::GameObject;
using Core::SmartPointer;
using Math::Vector2D;

using Bytes = std::vector<uint8_t>;

// Runs the given writer against a fresh in-memory file and returns what it wrote, so expected and
// saved blocks are both compared as plain byte vectors.
Bytes Written(const std::function<void(Core::File&)>& write) {
    Core::MemoryFile file;
    write(file);
    return TestSupport::Bytes(file);
}

// Everything a block holds after the layer reference, in the order the
// saved block keeps; defaults are those of a new object.
struct Tail {
    std::string name;
    // Scale and opacity default to 1 as a new object's do, so a test that leaves them alone
    // expects those values in the saved bytes.
    float scaleX = 1.0f, scaleY = 1.0f, opacity = 1.0f;
    Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool visible = true;
    float lifeTime = 0.0f, age = 0.0f, zOrder = 0.0f;
    // The id is written unsigned, while the collision and physics ids are written as signed 32-bit
    // values, so a test fills them through a cast.
    uint32_t id = 0;
    int32_t collisionId = 0, physicsId = 0;
    // Only the detached cases set destroyed and detached together; transformEnabled starts true as
    // on a new object.
    bool destroyed = false, destroyPending = false, transformEnabled = true, detached = false;
    bool scriptEnabled = false;
    std::string scriptName;
    bool cloneWithScript = false, scriptAttached = false;
};

// The writes follow the member order, which must match the object's own Save field for field: the
// byte-for-byte comparison fails on any reordering or change of width.
void WriteTail(Core::File& file, const Tail& t) {
    Core::WriteString(file, t.name);
    Core::WriteFloat(file, t.scaleX);
    Core::WriteFloat(file, t.scaleY);
    Core::WriteFloat(file, t.opacity);
    Math::WriteColor(file, t.color);
    Core::WriteBool(file, t.visible);
    Core::WriteFloat(file, t.lifeTime);
    Core::WriteFloat(file, t.age);
    Core::WriteFloat(file, t.zOrder);
    Core::WriteUInt32(file, t.id);
    Core::WriteInt32(file, t.collisionId);
    Core::WriteInt32(file, t.physicsId);
    Core::WriteBool(file, t.destroyed);
    Core::WriteBool(file, t.destroyPending);
    Core::WriteBool(file, t.transformEnabled);
    Core::WriteBool(file, t.detached);
    Core::WriteBool(file, t.scriptEnabled);
    Core::WriteString(file, t.scriptName);
    Core::WriteBool(file, t.cloneWithScript);
    Core::WriteBool(file, t.scriptAttached);
}

// A hand-written reference: the header, then a block whose mounts, support
// and layer come from the writers given (each writes one reference, or the
// count and the references for the mounts).
using Writer = std::function<void(Core::File&)>;
// A single 0 byte stands for a null reference: no support, no layer, or a null mount.
void WriteNull(Core::File& file) { Core::WriteByte(file, 0); }
// A mount count of zero with no entries after it.
void WriteNoMounts(Core::File& file) { Core::WriteInt32(file, 0); }
// Writes only the reference header: a 1 marker, the class name and the id. Followed by a body, it
// starts a new object. Written alone, it names an object with that id that has already been read,
// which is how the cycle cases refer back to an outer block.
Writer Known(int32_t id) {
    return [id](Core::File& file) {
        Core::WriteByte(file, 1);
        Core::WriteString(file, "Brimwork::GameObject");
        Core::WriteInt32(file, id);
    };
}
// The block without a header: place, links, then the tail.
struct Place {
    // All zero, as on a new object; the three fields take 20 bytes, two 2D vectors and a float.
    Vector2D position{0.0f, 0.0f};
    Vector2D center{0.0f, 0.0f};
    float angle = 0.0f;
};
// The order is place, mounts, support, layer, then the tail; the mount count's offset, checked in
// the mounts test, depends on the place taking exactly 20 bytes.
void WriteBody(Core::File& file, const Place& place, const Writer& mounts, const Writer& support,
               const Writer& layer, const Tail& tail) {
    Math::WriteVector2D(file, place.position);
    Math::WriteVector2D(file, place.center);
    Core::WriteFloat(file, place.angle);
    mounts(file);
    support(file);
    layer(file);
    WriteTail(file, tail);
}
// The place is always a new object's; the layer and tail default to null and a new object's
// values, so most cases give only ids and links.
void WriteObjectBlock(Core::File& file, int32_t id, const Writer& mounts, const Writer& support,
                      const Writer& layer = WriteNull, const Tail& tail = Tail()) {
    Known(id)(file);
    WriteBody(file, Place(), mounts, support, layer, tail);
}
// Wraps a whole block as a Writer so blocks can nest as mounts or supports; the lambda copies the
// id and the writers, so it stays valid after the call returns.
Writer Block(int32_t id, const Writer& mounts, const Writer& support) {
    return [=](Core::File& file) { WriteObjectBlock(file, id, mounts, support); };
}
// Writes the count, then each entry as given. An entry may be a full Block, a Known back-reference
// or WriteNull, so one list can mix new objects and links.
Writer Mounts(std::vector<Writer> entries) {
    return [entries](Core::File& file) {
        Core::WriteInt32(file, static_cast<int32_t>(entries.size()));
        for (const Writer& entry : entries) entry(file);
    };
}

// ------------------------------------------------------ the block

TEST(Brimwork_GameObjectPersistence, ABareObjectWrites94BytesAnd123AsAReference) {
    // The bare block is 94 bytes: 20 for the place, 4 for a zero mount count, two 1-byte null
    // references and the tail. As a reference it gains a 1 marker, a 4-byte length, the 20
    // characters of "Brimwork::GameObject" and a 4-byte id: 94 + 29 = 123.
    SmartPointer<GameObject> object(new GameObject());
    EXPECT_EQ(Written([&](Core::File& f) { object->Save(f); }).size(), 94u);
    EXPECT_EQ(Written([&](Core::File& f) { f.WriteObject(object.Get()); }).size(), 123u);
}

TEST(Brimwork_GameObjectPersistence, TheBlockHoldsEveryFieldInItsPlace) {
    SmartPointer<GameObject> object(new GameObject());
    object->SetPositionXY(1.5f, -2.5f);
    object->SetCenter(Vector2D(0.25f, 0.75f));
    object->SetRotationAngle(33.0f);
    object->SetName("hero");
    object->SetScale(2.0f, 3.0f);
    object->SetOpacity(0.5f);
    object->SetModulationColor(Math::Color(0.1f, 0.2f, 0.3f, 0.4f));
    object->SetVisible(false);
    object->SetLifeTime(7.0f);
    // Advances the age by 1.25, the age the expected tail carries.
    object->UpdateInternal(1.25f);
    object->SetZOrder(4.0f);
    object->SetCollisionId(0x01020304u);
    object->SetPhysicsId(77u);
    object->SetScriptName("walker.lua");
    // Without a layer Destroy only marks the object pending, so the tail expects destroyPending
    // true and destroyed false.
    object->Destroy();  // pending, with no layer to leave

    Tail tail;
    tail.name = "hero";
    tail.scaleX = 2.0f;
    tail.scaleY = 3.0f;
    tail.opacity = 0.5f;
    tail.color = Math::Color(0.1f, 0.2f, 0.3f, 0.4f);
    tail.visible = false;
    tail.lifeTime = 7.0f;
    tail.age = 1.25f;
    tail.zOrder = 4.0f;
    // Ids come from a running counter, so the expected id is taken from the object itself.
    tail.id = object->GetID();
    tail.collisionId = 0x01020304;
    tail.physicsId = 77;
    tail.destroyPending = true;
    tail.scriptName = "walker.lua";
    const Place place{Vector2D(1.5f, -2.5f), Vector2D(0.25f, 0.75f), 33.0f};
    // Save writes no reference header, so the expected bytes are the body alone, built from the
    // same default links as a new object.
    const Bytes expected =
        Written([&](Core::File& f) { WriteBody(f, place, WriteNoMounts, WriteNull, WriteNull, tail); });
    const Bytes saved = Written([&](Core::File& f) { object->Save(f); });
    EXPECT_EQ(saved, expected);

    // Read back into a new object, every field comes back, the id included.
    SmartPointer<GameObject> loaded(new GameObject());
    Core::MemoryFile reader = TestSupport::Reader(saved);
    reader.LoadObject(*loaded);
    ASSERT_FALSE(reader.HasFailed());
    // Nothing left over shows the load consumed exactly the saved block, with no more and no fewer
    // bytes read.
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(loaded->GetPosition(), Vector2D(1.5f, -2.5f));
    EXPECT_EQ(loaded->GetCenter(), Vector2D(0.25f, 0.75f));
    EXPECT_EQ(loaded->GetRotationAngle(), 33.0f);
    EXPECT_EQ(loaded->GetName(), "hero");
    EXPECT_EQ(loaded->GetScaleX(), 2.0f);
    EXPECT_EQ(loaded->GetScaleY(), 3.0f);
    EXPECT_EQ(loaded->GetOpacity(), 0.5f);
    EXPECT_EQ(loaded->GetModulationColor().b, 0.3f);
    EXPECT_EQ(loaded->GetModulationColor().a, 0.4f);
    EXPECT_FALSE(loaded->GetVisible());
    EXPECT_EQ(loaded->GetLifeTime(), 7.0f);
    EXPECT_EQ(loaded->GetAge(), 1.25f);
    EXPECT_EQ(loaded->GetZOrder(), 4.0f);
    EXPECT_EQ(loaded->GetID(), object->GetID());
    EXPECT_EQ(loaded->GetCollisionId(), 0x01020304u);
    EXPECT_EQ(loaded->GetPhysicsId(), 77u);
    EXPECT_TRUE(loaded->IsDestroyPending());
    EXPECT_FALSE(loaded->IsDestroyed());
    EXPECT_EQ(loaded->GetScriptName(), "walker.lua");
    // The script is not enabled: nothing is attached.
    EXPECT_EQ(loaded->GetScriptEngine(), nullptr);
    // Saving the loaded object again yields the same bytes, so no field was dropped or changed on
    // the way through.
    EXPECT_EQ(Written([&](Core::File& f) { loaded->Save(f); }), saved);
    // The ids named nothing of a game: the object lets go of none.
    loaded->SetCollisionId(0);
    loaded->SetPhysicsId(0);
}

TEST(Brimwork_GameObjectPersistence, ADetachedObjectComesBackDetached) {
    SmartPointer<GameObject> object(new GameObject());
    // Detaching a new object marks it destroyed and detached but not pending, the flags the loaded
    // copy must show.
    object->Detach();
    Core::MemoryFile file;
    file.WriteObject(object.Get());
    Core::MemoryFile reader = TestSupport::Reader(TestSupport::Bytes(file));
    SmartPointer<GameObject> loaded = Core::ReadObjectOf<GameObject>(reader);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsDestroyed());
    EXPECT_TRUE(loaded->IsDetached());
    EXPECT_FALSE(loaded->IsDestroyPending());
    // The two objects have different ids from the counter, yet the blocks compare equal, because
    // the load restores the saved id.
    EXPECT_EQ(Written([&](Core::File& f) { loaded->Save(f); }), Written([&](Core::File& f) { object->Save(f); }));
}

// ------------------------------------------------------ mounts

TEST(Brimwork_GameObjectPersistence, MountsAndTheirSupportComeBackLinked) {
    SmartPointer<GameObject> support(new GameObject());
    SmartPointer<GameObject> a(new GameObject());
    SmartPointer<GameObject> b(new GameObject());
    support->Mount(a.Get());
    support->Mount(b.Get());
    Core::MemoryFile file;
    file.WriteObject(support.Get());
    // The count 2 right after the three floats of the support's block.
    const Bytes bytes = TestSupport::Bytes(file);
    // Offset 49 is the marker byte, the 4-byte name length, the 20 name characters, the 4-byte id
    // and the 20 bytes of place; the check reads the count's first byte, which holds 2 when the
    // low byte is written first.
    const size_t count = 1 + 4 + std::string("Brimwork::GameObject").size() + 4 + 20;
    EXPECT_EQ(bytes[count], 2);

    Core::MemoryFile reader = TestSupport::Reader(bytes);
    SmartPointer<GameObject> loaded = Core::ReadObjectOf<GameObject>(reader);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetMountsCount(), 2);
    // Each loaded mount points back at the loaded support, not at the original.
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(loaded->GetMount(i)->GetMountSupport(), loaded.Get());
    EXPECT_NE(loaded->GetMount(0), loaded->GetMount(1));
    // Each mount names the support already read by its id alone.
    Core::MemoryFile again;
    again.WriteObject(loaded.Get());
    // Identical bytes on a second write show each mount writes its support as a back-reference
    // rather than as a new block.
    EXPECT_EQ(TestSupport::Bytes(again), bytes);
    // The mounts are held by nothing but the support's list here.
    SmartPointer<GameObject> first(loaded->GetMount(0));
    SmartPointer<GameObject> second(loaded->GetMount(1));
}

TEST(Brimwork_GameObjectPersistence, LinksThatDoNotHoldFailTheReadAndFreeWhatItMade) {
    struct Case {
        const char* name;
        Writer stream;
    } cases[] = {
        {"a mount that names no support", Block(1, Mounts({Block(2, WriteNoMounts, WriteNull)}), WriteNull)},
        {"a mount that names another support",
         Block(1, Mounts({Block(2, WriteNoMounts, Block(3, WriteNoMounts, WriteNull))}), WriteNull)},
        {"a support that does not list the object", Block(1, WriteNoMounts, Block(2, WriteNoMounts, WriteNull))},
        {"two objects each the other's support", Block(1, Mounts({Block(2, Mounts({Known(1)}), Known(1))}), Known(2))},
        {"an object its own support", Block(1, Mounts({Known(1)}), Known(1))},
        {"a null mount", Block(1, Mounts({WriteNull}), WriteNull)},
        {"a count beyond the stream", Block(1, [](Core::File& f) { Core::WriteInt32(f, 1 << 24); }, WriteNull)},
        {"a negative count", Block(1, [](Core::File& f) { Core::WriteInt32(f, -1); }, WriteNull)},
        {"a support of another class",
         Block(1, WriteNoMounts,
               [](Core::File& f) {
                   // A well-formed reference whose class is not a game object; the read must
                   // refuse it as a support.
                   Core::WriteByte(f, 1);
                   Core::WriteString(f, "Brimwork::Layer");
                   Core::WriteInt32(f, 2);
               })},
    };
    // Each case must return null, mark the reader failed and leave the count of live objects as it
    // was. The count is compared after the reader's scope closes, so anything it holds is released
    // first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = Written(c.stream);
        const int32_t before = Core::Object::GetLiveCount();
        {
            Core::MemoryFile reader = TestSupport::Reader(bytes);
            EXPECT_EQ(reader.ReadObject(), nullptr);
            EXPECT_TRUE(reader.HasFailed());
        }
        EXPECT_EQ(Core::Object::GetLiveCount(), before);
    }
    // The same writers make a sound pair.
    Core::MemoryFile reader = TestSupport::Reader(Written(Block(1, Mounts({Block(2, WriteNoMounts, Known(1))}), WriteNull)));
    SmartPointer<GameObject> loaded = Core::ReadObjectOf<GameObject>(reader);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetMountsCount(), 1);
    SmartPointer<GameObject> mount(loaded->GetMount(0));
    EXPECT_EQ(mount->GetMountSupport(), loaded.Get());
}

TEST(Brimwork_GameObjectPersistence, EveryCutOfAStreamFailsCleanly) {
    SmartPointer<GameObject> support(new GameObject());
    SmartPointer<GameObject> mount(new GameObject());
    support->SetName("support");
    support->Mount(mount.Get());
    Core::MemoryFile file;
    file.WriteObject(support.Get());
    const Bytes bytes = TestSupport::Bytes(file);
    // Every prefix, from zero bytes up to one short of the whole stream, must fail without leaving
    // any object alive.
    for (size_t size = 0; size < bytes.size(); ++size) {
        const int32_t before = Core::Object::GetLiveCount();
        {
            // The reader sees only the first size bytes of the stream, so every read past them
            // runs out.
            Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(size));
            EXPECT_EQ(reader.ReadObject(), nullptr) << size;
            EXPECT_TRUE(reader.HasFailed()) << size;
        }
        EXPECT_EQ(Core::Object::GetLiveCount(), before) << size;
    }
}

// ------------------------------------------------------ with the collision engine

class Brimwork_GameObjectRestore : public FrameworkTest::EngineGameTest {
protected:
    void SetUp() override {
        EngineGameTest::SetUp();
        // An ASSERT inside SetUp ends only SetUp, so a skipped or failed base setup must stop here
        // before the engine is used.
        if (IsSkipped() || HasFatalFailure()) return;
        engine = collision;
        // As the engine comes back from a saved game: its objects own nothing.
        id = engine->AddObject(new Collision2D::DynamicObject(), 0, Vector2D(0.0f, 0.0f));
        // An id of 0 means the engine added nothing, and the tests below would have no object to
        // look up.
        ASSERT_NE(id, 0u);
    }

    Bytes SavedBlock(bool detached) {
        Tail tail;
        tail.name = "restored";
        tail.collisionId = static_cast<int32_t>(id);
        // A detached block carries both flags, as a detached object saves them.
        tail.destroyed = tail.detached = detached;
        return Written([&](Core::File& f) { WriteObjectBlock(f, 1, WriteNoMounts, WriteNull, WriteNull, tail); });
    }
    // The object is looked up by id on each call, so it returns null once the engine has removed
    // it.
    Collision2D::MainCollisionObject* Restored() const { return engine->GetObject(id); }

    Collision2D::CollisionEngine* engine = nullptr;
    uint32_t id = 0;
};

TEST_F(Brimwork_GameObjectRestore, ALoadedObjectOwnsItsCollisionObjectAgain) {
    {
        Core::MemoryFile reader = TestSupport::Reader(SavedBlock(false));
        SmartPointer<GameObject> loaded = Core::ReadObjectOf<GameObject>(reader);
        ASSERT_TRUE(loaded);
        // Reading a live block whose collision id names an object in the engine makes the loaded
        // game object that object's owner, both ways.
        EXPECT_EQ(Restored()->GetOwner(), loaded.Get());
        EXPECT_EQ(loaded->GetDynamicObject(), Restored());
    }
    // Gone with its object, as any collision object.
    EXPECT_EQ(Restored(), nullptr);
}

TEST_F(Brimwork_GameObjectRestore, ADetachedOrFailedObjectClaimsNothingAndRemovesNothing) {
    {
        Core::MemoryFile reader = TestSupport::Reader(SavedBlock(true));
        SmartPointer<GameObject> loaded = Core::ReadObjectOf<GameObject>(reader);
        ASSERT_TRUE(loaded);
        // A detached block leaves the engine's object unowned.
        EXPECT_EQ(Restored()->GetOwner(), nullptr);
    }
    ASSERT_NE(Restored(), nullptr);
    EXPECT_EQ(Restored()->GetOwner(), nullptr);

    // A failure inside the block, or after it while a kind reads its own
    // fields (a circle without its radius): the object the read made is
    // freed without taking the engine's object with it.
    Bytes cut = SavedBlock(false);
    // The last 3 bytes fall inside the tail's script fields, after the collision id has been read,
    // so the read fails partway through the block.
    cut.resize(cut.size() - 3);
    Bytes circle = SavedBlock(false);
    const std::string name = "Brimwork::GameObject";
    // The 20-character class name after the marker and the 4-byte length is replaced by the
    // 16-character "Brimwork::Circle". The low byte of the length is set to 16, and the same body
    // follows, so the circle runs out of bytes when it reads its own fields.
    circle.erase(circle.begin() + 5, circle.begin() + 5 + static_cast<std::ptrdiff_t>(name.size()));
    const std::string kind = "Brimwork::Circle";
    circle.insert(circle.begin() + 5, kind.begin(), kind.end());
    circle[1] = static_cast<uint8_t>(kind.size());
    // Each failed read must leave the engine's object in place and unowned.
    for (const Bytes& bytes : {cut, circle}) {
        Core::MemoryFile reader = TestSupport::Reader(bytes);
        EXPECT_EQ(reader.ReadObject(), nullptr);
        EXPECT_TRUE(reader.HasFailed());
        ASSERT_NE(Restored(), nullptr);
        EXPECT_EQ(Restored()->GetOwner(), nullptr);
    }
}

// ------------------------------------------------------ scripts

// A game object whose script flag the test may set (only saved data, network
// data and prototypes set it otherwise) and whose managed objects it sees.
class ScriptedObject : public GameObject {
public:
    // Sets the protected flag directly, the only way the test can enable a script.
    void EnableScript() { m_scriptEnabled = true; }
    // Exposes the managed list so the tests can count the objects the script's constructor made
    // and read them back.
    const std::vector<Core::Object*>& Managed() const { return m_managedObjects.GetObjects(); }
};

// The script's constructor hands its object one new managed object, named
// "kept-" and a running number.
int ProbeAdd(lua_State* state) {
    // The counter is static, so each new managed object gets a different name; an equal name after
    // loading can only have come from the saved block.
    static int made = 0;
    // Does nothing when the first argument is not a game object.
    if (auto* object = Script::ToObject<GameObject>(state, 1)) {
        auto* kept = new GameObject();
        kept->SetName(Core::String("kept-" + std::to_string(++made)));
        object->AddManagedObject(kept, "kept");
    }
    // Returns no values to Lua.
    return 0;
}

class Brimwork_GameObjectScripts : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe script is written beneath the executable's directory, where the object looks
        // up its script by name.
        const std::filesystem::path folder =
            std::filesystem::path(OS::GetExecutableDirectory()) / "Resources" / "Scripts";
        std::filesystem::create_directories(folder);
        script = folder / "persistence_probe.lua";
        const std::string text =
            "function Constructor() probe_add(self) end\n"
            "function Save() saves = (saves or 0) + 1 end\n"
            "function Load() loads = (loads or 0) + 1 end\n";
        TestSupport::WriteBytes(script.string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // Registered on the main state; the counters are read from each object's own script state.
        lua_register(Script::GetMainState(), "probe_add", &ProbeAdd);
    }
    // Removes only the probe file, not the folders made for it.
    void TearDown() override { std::filesystem::remove(script); }

    // A global of the object's own script, or -1.
    static int Count(const GameObject& object, const char* name) {
        LuaScript* script = const_cast<GameObject&>(object).GetScriptEngine();
        if (!script) return -1;
        lua_State* state = script->GetState();
        lua_getglobal(state, name);
        const int value = lua_isnumber(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : 0;
        lua_pop(state, 1);
        return value;
    }

    std::filesystem::path script;
};

TEST_F(Brimwork_GameObjectScripts, ARunningScriptCarriesItsManagedObjectsThroughTheBlock) {
    SmartPointer<ScriptedObject> object(new ScriptedObject());
    object->SetScriptName("persistence_probe.lua");
    object->EnableScript();
    // Attaching runs the script's constructor, which adds one managed object through probe_add.
    object->AttachScript(false);
    ASSERT_TRUE(object->IsScriptRunning());
    ASSERT_EQ(object->Managed().size(), 1u);
    const Core::String keptName = static_cast<GameObject*>(object->Managed()[0])->GetName();
    const Bytes saved = Written([&](Core::File& f) { object->Save(f); });
    // Saving an object whose script is enabled runs the script's Save hook once.
    EXPECT_EQ(Count(*object, "saves"), 1);
    // The managed object's block follows the 22 rows without a header.
    const Bytes kept = Written([&](Core::File& f) { object->Managed()[0]->Save(f); });
    // The enabled block grows by the script name's characters and ends with the managed object's
    // own block.
    ASSERT_EQ(saved.size(), 94u + std::string("persistence_probe.lua").size() + kept.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), saved.end() - static_cast<std::ptrdiff_t>(kept.size())));

    // Loading attaches the script again; its constructor makes the managed
    // object anew and that object reads its block; then "Load" runs.
    SmartPointer<ScriptedObject> loaded(new ScriptedObject());
    Core::MemoryFile reader = TestSupport::Reader(saved);
    reader.LoadObject(*loaded);
    ASSERT_FALSE(reader.HasFailed());
    EXPECT_EQ(reader.GetRemaining(), 0);
    ASSERT_TRUE(loaded->IsScriptRunning());
    ASSERT_EQ(loaded->Managed().size(), 1u);
    EXPECT_EQ(static_cast<GameObject*>(loaded->Managed()[0])->GetName(), keptName);
    EXPECT_EQ(Count(*loaded, "loads"), 1);
    // The copy's script ran Load but not Save; its globals are its own and not the original's.
    EXPECT_EQ(Count(*loaded, "saves"), 0);
}

TEST_F(Brimwork_GameObjectScripts, AScriptThatIsNotEnabledWritesAndAttachesNothing) {
    SmartPointer<ScriptedObject> object(new ScriptedObject());
    object->SetScriptName("persistence_probe.lua");
    // Attaching still works without the enabled flag, so the script runs and makes its managed
    // object.
    object->AttachScript(false);
    ASSERT_TRUE(object->IsScriptRunning());
    ASSERT_EQ(object->Managed().size(), 1u);
    const Bytes saved = Written([&](Core::File& f) { object->Save(f); });
    // The script name is still saved, but no managed block follows and the Save hook is not run.
    EXPECT_EQ(saved.size(), 94u + std::string("persistence_probe.lua").size());
    EXPECT_EQ(Count(*object, "saves"), 0);

    SmartPointer<ScriptedObject> loaded(new ScriptedObject());
    Core::MemoryFile reader = TestSupport::Reader(saved);
    reader.LoadObject(*loaded);
    ASSERT_FALSE(reader.HasFailed());
    // Loading a block whose script flag is off attaches nothing, so no managed object is made
    // either.
    EXPECT_EQ(loaded->GetScriptEngine(), nullptr);
    EXPECT_TRUE(loaded->Managed().empty());
}

// ------------------------------------------------------ clones

TEST(Brimwork_GameObjectClone, AClonesAgeFlagsAndIdsFollowThePrototype) {
    SmartPointer<GameObject> prototype(new GameObject());
    prototype->SetLifeTime(3.0f);
    prototype->UpdateInternal(2.0f);
    // CreateInstance returns a new object that copies the prototype's lifetime and age.
    SmartPointer<GameObject> clone(static_cast<GameObject*>(prototype->CreateInstance()));
    EXPECT_EQ(clone->GetLifeTime(), 3.0f);
    EXPECT_EQ(clone->GetAge(), 2.0f);
    // The clone takes the next id from the counter, since no other object was made in between.
    EXPECT_EQ(clone->GetID(), prototype->GetID() + 1);
    // Without engines there is nothing to copy.
    EXPECT_EQ(clone->GetCollisionId(), 0u);
    EXPECT_EQ(clone->GetPhysicsId(), 0u);
    EXPECT_FALSE(clone->IsDestroyPending());

    // A clone of an object pending destruction is pending too: in a layer,
    // its Destroy asks for nothing.
    prototype->Destroy();
    SmartPointer<GameObject> pending(static_cast<GameObject*>(prototype->CreateInstance()));
    EXPECT_TRUE(pending->IsDestroyPending());
    EXPECT_FALSE(pending->IsDestroyed());
    SmartPointer<Brimwork::Layer> layer(new Brimwork::Layer(0.0f));
    layer->AddGameObject(pending.Get());
    layer->AddGameObject(clone.Get());
    // The update adds both queued objects to the layer.
    layer->Update(0.1f);
    ASSERT_EQ(layer->GetGameObjectsCount(), 2);
    // The copied pending flag makes this Destroy queue no removal, while the clone's first Destroy
    // queues one.
    pending->Destroy();
    EXPECT_EQ(layer->GetPendingRemovalsCount(), 0u);
    clone->Destroy();
    EXPECT_EQ(layer->GetPendingRemovalsCount(), 1u);

    // Destroyed and detached flags are copied as they stand.
    prototype->Detach();
    // A clone made after Detach copies the destroyed and detached flags as they stand.
    SmartPointer<GameObject> dead(static_cast<GameObject*>(prototype->CreateInstance()));
    EXPECT_TRUE(dead->IsDestroyed());
    EXPECT_TRUE(dead->IsDetached());
    // Unloads the layer before the objects are released.
    layer->Unload();
}

}  // namespace
