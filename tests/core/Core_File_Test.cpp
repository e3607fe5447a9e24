#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "os/OS_FileReplacement.h"
#include "support/TestSupport_FileSizeLimit.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds expected streams byte by byte, little-endian, independently of the
// stream code under test.
struct Builder {
    Bytes bytes;
    Builder& u8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Builder& i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    Builder& str(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Builder& raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A reference header: presence 1, class name, id.
    Builder& ref(const std::string& name, int32_t id) { return u8(1).str(name).i32(id); }
};

// A saved object with a counted child and a plain reference that may point
// anywhere, itself included.
class Node : public Core::Object {
    CORE_DECLARE_OBJECT(Node)
public:
    int32_t value = 0;
    Core::SmartPointer<Node> child;
    Node* link = nullptr;

    void Save(Core::File& file) override {
        Core::WriteInt32(file, value);
        Core::WriteObjectPointer(file, child);
        Core::WriteObjectPointer(file, link);
    }
    void Load(Core::File& file) override {
        Core::ReadInt32(file, value);
        Core::ReadObjectPointer(file, child);
        Core::ReadObjectReference(file, link);
    }
};
CORE_IMPLEMENT_OBJECT(Node, "T::Node")

// Holds a list of counted references.
class Bag : public Core::Object {
    CORE_DECLARE_OBJECT(Bag)
public:
    std::vector<Core::SmartPointer<Node>> items;
    void Save(Core::File& file) override { Core::WriteObjectVector(file, items); }
    void Load(Core::File& file) override { Core::ReadObjectVector(file, items); }
};
CORE_IMPLEMENT_OBJECT(Bag, "T::Bag")

// A link in a ring of counted references: loops of them are what a failed
// read cannot free by letting go of its own holds, so the loader asks the
// stream to cut its link when the read fails.
class Ring : public Core::Object {
    CORE_DECLARE_OBJECT(Ring)
public:
    int32_t value = 0;
    Core::SmartPointer<Ring> next;
    static int undos;

    void Save(Core::File& file) override {
        Core::WriteInt32(file, value);
        Core::WriteObjectPointer(file, next);
    }
    void Load(Core::File& file) override {
        file.UndoOnFailure(*this, &CutLink);
        Core::ReadInt32(file, value);
        Core::ReadObjectPointer(file, next);
    }
    static void CutLink(Core::Object& object) {
        ++undos;
        static_cast<Ring&>(object).next.Release();
    }
};
CORE_IMPLEMENT_OBJECT(Ring, "T::Ring")
int Ring::undos = 0;

std::string TempPath(const char* name) {
    static const TestSupport::TempFolder folder;
    return folder.File(name);
}

Bytes ReadWholeFile(const std::string& path) { return TestSupport::ReadBytes(path); }

}  // namespace

// ------------------------------------------------------------ golden forms

TEST(FileValues, LittleEndianForms) {
    Core::MemoryFile file;
    Core::WriteInt32(file, -2);
    Core::WriteUInt32(file, 0x01020304u);
    Core::WriteInt16(file, 0x1234);
    Core::WriteFloat(file, 1.0f);
    Core::WriteDouble(file, -2.0);
    Core::WriteBool(file, true);
    Core::WriteBool(file, false);
    Core::WriteByte(file, 0xAB);
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x01, 0x00, 0xAB};
    EXPECT_EQ(TestSupport::Bytes(file), expected);

    Core::MemoryFile in = TestSupport::Reader(expected);
    int32_t i = 0;
    uint32_t u = 0;
    int16_t h = 0;
    float f = 0;
    double d = 0;
    bool t = false, n = true;
    uint8_t byte = 0;
    Core::ReadInt32(in, i);
    Core::ReadUInt32(in, u);
    Core::ReadInt16(in, h);
    Core::ReadFloat(in, f);
    Core::ReadDouble(in, d);
    Core::ReadBool(in, t);
    Core::ReadBool(in, n);
    Core::ReadByte(in, byte);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(h, 0x1234);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);
    EXPECT_TRUE(t);
    EXPECT_FALSE(n);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(FileStrings, GoldenFormsAndReadBack) {
    struct Case {
        std::string written;
        Bytes bytes;
        std::string readBack;  // into a target that held "old"
    } cases[] = {
        {"", {0, 0, 0, 0}, "old"},                                 // length 0 leaves the target
        {"ab", {2, 0, 0, 0, 'a', 'b'}, "ab"},
        {std::string("ab\0c", 4), {4, 0, 0, 0, 'a', 'b', 0, 'c'}, "ab"},  // ends at the first zero
        {"\\Resources\\x", Builder().str("\\Resources\\x").bytes, "\\Resources\\x"},
    };
    for (const Case& c : cases) {
        Core::MemoryFile out;
        Core::WriteString(out, c.written);
        EXPECT_EQ(TestSupport::Bytes(out), c.bytes);
        Core::MemoryFile in = TestSupport::Reader(c.bytes);
        Core::String target("old");
        Core::ReadString(in, target);
        EXPECT_EQ(target, c.readBack);
        EXPECT_FALSE(in.HasFailed());
    }
}

TEST(FileObjects, NullIsOneZeroByte) {
    Core::MemoryFile file;
    file.WriteObject(nullptr);
    EXPECT_EQ(TestSupport::Bytes(file), Bytes{0});
    Core::MemoryFile in = TestSupport::Reader({0});
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_FALSE(in.HasFailed());
}

TEST(FileObjects, SameObjectTwiceWritesItsDataOnce) {
    Core::SmartPointer<Node> a(new Node());
    a->value = 7;
    Core::MemoryFile file;
    file.WriteObject(a.Get());
    file.WriteObject(a.Get());
    const Bytes expected = {
        1, 7, 0, 0, 0, 'T', ':', ':', 'N', 'o', 'd', 'e', 1, 0, 0, 0, 7, 0, 0, 0, 0, 0,  // first: data follows
        1, 7, 0, 0, 0, 'T', ':', ':', 'N', 'o', 'd', 'e', 1, 0, 0, 0,                    // repeat: id only
    };
    EXPECT_EQ(TestSupport::Bytes(file), expected);

    Core::MemoryFile in = TestSupport::Reader(expected);
    Core::SmartPointer<Node> first, second;
    Core::ReadObjectPointer(in, first);
    Core::ReadObjectPointer(in, second);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->value, 7);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_FALSE(in.HasFailed());
}

TEST(FileObjects, NestedSharedAndSelfReferences) {
    // a -> child b; b links back to a; c links to itself; then b again.
    Core::SmartPointer<Node> a(new Node()), b(new Node()), c(new Node());
    a->value = 1;
    b->value = 2;
    c->value = 3;
    a->child = b;
    b->link = a.Get();
    c->link = c.Get();

    Core::MemoryFile file;
    file.WriteObject(a.Get());
    file.WriteObject(c.Get());
    file.WriteObject(b.Get());
    const Bytes expected = Builder()
                               .ref("T::Node", 1).i32(1)          // a
                               .ref("T::Node", 2).i32(2)          //   a.child = b (new, nested)
                               .u8(0)                             //     b.child
                               .ref("T::Node", 1)                 //     b.link = a (repeat)
                               .u8(0)                             //   a.link
                               .ref("T::Node", 3).i32(3).u8(0)    // c
                               .ref("T::Node", 3)                 //   c.link = c (repeat of itself)
                               .ref("T::Node", 2)                 // b again
                               .bytes;
    EXPECT_EQ(TestSupport::Bytes(file), expected);

    Core::MemoryFile in = TestSupport::Reader(expected);
    Core::SmartPointer<Node> ra, rc, rb;
    Core::ReadObjectPointer(in, ra);
    Core::ReadObjectPointer(in, rc);
    Core::ReadObjectPointer(in, rb);
    ASSERT_FALSE(in.HasFailed());
    ASSERT_TRUE(ra && rb && rc);
    EXPECT_EQ(ra->child.Get(), rb.Get());
    EXPECT_EQ(rb->link, ra.Get());
    EXPECT_EQ(rc->link, rc.Get());
    EXPECT_EQ(ra->value + rb->value * 10 + rc->value * 100, 321);
    EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(FileObjects, VectorsOfReferences) {
    Core::SmartPointer<Bag> bag(new Bag());
    Core::SmartPointer<Node> a(new Node()), b(new Node());
    bag->items = {a, b, a, nullptr};
    Core::MemoryFile file;
    file.WriteObject(bag.Get());
    const Bytes expected = Builder()
                               .ref("T::Bag", 1).i32(4)
                               .ref("T::Node", 2).i32(0).u8(0).u8(0)
                               .ref("T::Node", 3).i32(0).u8(0).u8(0)
                               .ref("T::Node", 2)
                               .u8(0)
                               .bytes;
    EXPECT_EQ(TestSupport::Bytes(file), expected);

    Core::MemoryFile whole = TestSupport::Reader(expected);
    Core::SmartPointer<Bag> copy;
    Core::ReadObjectPointer(whole, copy);
    ASSERT_FALSE(whole.HasFailed());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->items.size(), 4u);
    EXPECT_EQ(copy->items[0].Get(), copy->items[2].Get());
    EXPECT_NE(copy->items[0].Get(), copy->items[1].Get());
    EXPECT_FALSE(copy->items[3]);

    // Reading into a longer list shortens it: surplus entries are released.
    Core::SmartPointer<Node> old(new Node());
    std::vector<Core::SmartPointer<Node>> items(7, old);
    EXPECT_EQ(old->GetReferenceCount(), 8);
    Core::MemoryFile in = TestSupport::Reader(Builder().i32(2).ref("T::Node", 1).i32(0).u8(0).u8(0).ref("T::Node", 1).bytes);
    Core::ReadObjectVector(in, items);
    ASSERT_FALSE(in.HasFailed());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(old->GetReferenceCount(), 1);
    EXPECT_EQ(items[0].Get(), items[1].Get());
}

TEST(FileObjects, NewStreamsStartAtIdOne) {
    Core::SmartPointer<Node> a(new Node()), b(new Node());
    Core::MemoryFile first;
    first.WriteObject(b.Get());
    first.WriteObject(a.Get());
    Core::MemoryFile second;
    second.WriteObject(a.Get());
    EXPECT_EQ(TestSupport::Bytes(first), Builder().ref("T::Node", 1).i32(0).u8(0).u8(0).ref("T::Node", 2).i32(0).u8(0).u8(0).bytes);
    EXPECT_EQ(TestSupport::Bytes(second), Builder().ref("T::Node", 1).i32(0).u8(0).u8(0).bytes);
}

// ------------------------------------------------------------ memory file

TEST(MemoryFile, ReadBeyondTheEndZeroFillsAndFails) {
    Core::MemoryFile in = TestSupport::Reader({1, 2, 3});
    uint8_t two[2] = {9, 9};
    in.Read(two, 2);
    EXPECT_EQ(two[0], 1);
    EXPECT_FALSE(in.HasFailed());
    uint8_t four[4] = {9, 9, 9, 9};
    in.Read(four, 4);
    EXPECT_EQ(Bytes(four, four + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(in.GetBuffer().GetReadPosition(), 3);
    // A failed stream delivers nothing more, and typed reads keep their value.
    int32_t value = 42;
    Core::ReadInt32(in, value);
    EXPECT_EQ(value, 42);
}

TEST(MemoryFile, WritesAppendAndReadsFollow) {
    Core::MemoryFile file;
    for (int i = 0; i < 1000; ++i) Core::WriteInt32(file, i);
    EXPECT_EQ(file.GetBuffer().GetSize(), 4000);
    int32_t sum = 0;
    for (int i = 0; i < 1000; ++i) {
        int32_t v = -1;
        Core::ReadInt32(file, v);
        sum += v == i;
    }
    EXPECT_EQ(sum, 1000);
    EXPECT_FALSE(file.HasFailed());
    uint8_t dummy = 0;
    file.Write(&dummy, -1);
    EXPECT_TRUE(file.HasFailed());
}

// ------------------------------------------------------------ damaged input

TEST(DamagedStreams, ObjectReferencesFailCleanly) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"presence byte 2", Builder().u8(2).str("T::Node").i32(1).i32(0).u8(0).u8(0).bytes},
        {"unregistered class", Builder().ref("T::Missing", 1).i32(0).bytes},
        {"empty class name", Builder().ref("", 1).bytes},
        {"id 0", Builder().ref("T::Node", 0).i32(0).u8(0).u8(0).bytes},
        {"negative id", Builder().ref("T::Node", -3).i32(0).u8(0).u8(0).bytes},
        {"first id 2", Builder().ref("T::Node", 2).i32(0).u8(0).u8(0).bytes},
        {"id skips ahead", Builder().ref("T::Node", 1).i32(0).ref("T::Node", 9).i32(0).u8(0).u8(0).u8(0).bytes},
        {"negative name length", Builder().u8(1).i32(-1).bytes},
        {"huge name length", Builder().u8(1).i32(0x7FFFFFFF).raw("T::Node").bytes},
        {"name beyond the end", Builder().u8(1).i32(100).raw("T::Node").bytes},
        {"truncated id", Builder().u8(1).str("T::Node").u8(1).u8(0).bytes},
        {"truncated data", Builder().ref("T::Node", 1).u8(5).bytes},
        {"child truncated", Builder().ref("T::Node", 1).i32(5).ref("T::Node", 2).bytes},
        {"empty stream", Bytes{}},
    };
    for (const Case& c : cases) {
        const int32_t live = Core::Object::GetLiveCount();
        Core::MemoryFile in = TestSupport::Reader(c.bytes);
        Core::SmartPointer<Node> node;
        Core::ReadObjectPointer(in, node);
        EXPECT_TRUE(in.HasFailed()) << c.what;
        EXPECT_FALSE(node) << c.what;
        // Nothing more comes out of a failed stream, and what it made is gone.
        EXPECT_EQ(in.ReadObject(), nullptr) << c.what;
        EXPECT_EQ(Core::Object::GetLiveCount(), live) << c.what;
    }
}

TEST(DamagedStreams, UnknownClassRecordsNullForItsId) {
    Core::MemoryFile in = TestSupport::Reader(Builder().ref("T::Missing", 1).bytes);
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_TRUE(in.HasFailed());
}

TEST(DamagedStreams, WrongClassForTheFieldFails) {
    // id 1 is a plain Object; the second reference repeats it where a node
    // is expected.
    Core::MemoryFile in = TestSupport::Reader(Builder().ref("Object", 1).ref("Object", 1).bytes);
    Core::SmartPointer<Core::Object> plain;
    Core::ReadObjectPointer(in, plain);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(in.HasFailed());
    Core::SmartPointer<Node> node(new Node());
    Core::ReadObjectPointer(in, node);
    EXPECT_FALSE(node);
    EXPECT_TRUE(in.HasFailed());
}

TEST(DamagedStreams, DeepNestingStopsWithoutExhaustingTheStack) {
    Builder b;
    const int depth = 5000;
    for (int i = 1; i <= depth; ++i) b.ref("T::Node", i).i32(i);
    for (int i = 1; i <= depth; ++i) b.u8(0).u8(0);
    const int32_t live = Core::Object::GetLiveCount();
    Core::MemoryFile in = TestSupport::Reader(b.bytes);
    Core::SmartPointer<Node> root;
    Core::ReadObjectPointer(in, root);
    EXPECT_TRUE(in.HasFailed());
    // The chain built down to the cap goes with the failed read.
    EXPECT_FALSE(root);
    EXPECT_EQ(Core::Object::GetLiveCount(), live);

    // A legitimate chain below the cap reads back whole.
    Core::SmartPointer<Node> head(new Node());
    Node* tail = head.Get();
    for (int i = 1; i < 100; ++i) {
        tail->child = new Node();
        tail = tail->child.Get();
    }
    Core::MemoryFile out;
    out.WriteObject(head.Get());
    Core::MemoryFile back = TestSupport::Reader(TestSupport::Bytes(out));
    Core::SmartPointer<Node> copy;
    Core::ReadObjectPointer(back, copy);
    EXPECT_FALSE(back.HasFailed());
}

// A read that fails frees every object it created, however it was reached:
// through a counted field, only through a plain reference, or inside an
// object of a class the field does not take. A read before it on the same
// stream stands.
TEST(DamagedStreams, FailedReadsFreeWhatTheyMade) {
    struct Case {
        const char* what;
        Bytes bytes;  // the second read; id 1 is the first read's node
        bool anyClass;
    } cases[] = {
        {"a complete child, then the damage",
         Builder().ref("T::Node", 2).i32(2).ref("T::Node", 3).i32(3).u8(0).u8(0).u8(7).bytes, false},
        {"a node reached only through a plain reference",
         Builder().ref("T::Node", 2).i32(2).ref("T::Node", 3).i32(3).u8(0).ref("T::Node", 4).i32(4).u8(0).u8(0).u8(9).bytes,
         false},
        {"a plain reference to the first read's node",
         Builder().ref("T::Node", 2).i32(2).ref("T::Node", 3).i32(3).u8(0).ref("T::Node", 1).u8(9).bytes, false},
        {"a list whose last entry is cut short",
         Builder().ref("T::Bag", 2).i32(2).ref("T::Node", 3).i32(3).u8(0).u8(0).ref("T::Node", 4).i32(4).u8(0).bytes, true},
        {"a list where a node is expected",
         Builder().ref("T::Bag", 2).i32(1).ref("T::Node", 3).i32(3).u8(0).u8(0).bytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Builder().ref("T::Node", 1).i32(42).u8(0).u8(0).bytes;
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        const int32_t live = Core::Object::GetLiveCount();
        Core::MemoryFile in = TestSupport::Reader(bytes);
        Core::SmartPointer<Node> first;
        Core::ReadObjectPointer(in, first);
        ASSERT_FALSE(in.HasFailed());
        ASSERT_TRUE(first);
        Core::ObjectPointer second;
        if (c.anyClass)
            Core::ReadObjectPointer(in, second);
        else
            second = Core::ReadObjectOf<Node>(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_FALSE(second);
        EXPECT_EQ(Core::Object::GetLiveCount(), live + 1);
        EXPECT_EQ(first->value, 42);
        EXPECT_EQ(first->GetReferenceCount(), 1);
    }
}

TEST(DamagedStreams, LoadingAHeldObjectFreesWhatItsFailedLoadMade) {
    // The caller's node gets a complete child (counted), then links to a
    // new node (plain) whose data is cut short.
    const Bytes bytes =
        Builder().i32(5).ref("T::Node", 1).i32(1).u8(0).u8(0).ref("T::Node", 2).i32(2).ref("T::Node", 3).bytes;
    Core::SmartPointer<Node> node(new Node());
    const int32_t live = Core::Object::GetLiveCount();
    Core::MemoryFile in = TestSupport::Reader(bytes);
    in.LoadObject(*node);
    EXPECT_TRUE(in.HasFailed());
    // The child is the caller's node's own now; the rest is gone, and the
    // link does not point at a freed node.
    ASSERT_TRUE(node->child);
    EXPECT_EQ(node->child->GetReferenceCount(), 1);
    EXPECT_EQ(node->link, nullptr);
    EXPECT_EQ(Core::Object::GetLiveCount(), live + 1);

    // Whole, the same load keeps the linked node, held by no one but
    // reachable through the link, as the stream form has it.
    const Bytes whole =
        Builder().i32(5).ref("T::Node", 1).i32(1).u8(0).u8(0).ref("T::Node", 2).i32(2).u8(0).u8(0).bytes;
    Core::MemoryFile again = TestSupport::Reader(whole);
    again.LoadObject(*node);
    EXPECT_FALSE(again.HasFailed());
    ASSERT_TRUE(node->child && node->link);
    EXPECT_EQ(node->link->value, 2);
    EXPECT_EQ(node->link->GetReferenceCount(), 0);
    Core::SmartPointer<Node> release(node->link);  // the test frees it
}

// Objects a read made that hold each other in a loop are freed when a later
// part of the same read fails: each loader's undo runs once, while the
// stream still holds them all.
TEST(DamagedStreams, FailedReadsFreeLoopsOfCountedReferences) {
    struct Case {
        const char* what;
        Bytes bytes;
        int undos;
    } cases[] = {
        // Node 1's child (node 2) links to rings 3 -> 4 -> 3, which load
        // whole; then node 1's own link is damaged.
        {"a whole ring, then the damage",
         Builder().ref("T::Node", 1).i32(7).ref("T::Node", 2).i32(8).u8(0).ref("T::Ring", 3).i32(1).ref("T::Ring", 4)
             .i32(2).ref("T::Ring", 3).u8(9).bytes,
         2},
        // A ring naming itself, whole, in a field that takes only nodes.
        {"a ring naming itself where a node belongs",
         Builder().ref("T::Node", 1).i32(0).ref("T::Ring", 2).i32(1).ref("T::Ring", 2).bytes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring::undos = 0;
        const int32_t live = Core::Object::GetLiveCount();
        Core::MemoryFile in = TestSupport::Reader(c.bytes);
        Core::ObjectPointer object(in.ReadObject());
        EXPECT_TRUE(in.HasFailed());
        EXPECT_FALSE(object);
        EXPECT_EQ(Ring::undos, c.undos);
        EXPECT_EQ(Core::Object::GetLiveCount(), live);
    }
    // Whole, the same ring stays: no undo runs.
    Ring::undos = 0;
    Core::MemoryFile in = TestSupport::Reader(Builder().ref("T::Ring", 1).i32(1).ref("T::Ring", 2).i32(2).ref("T::Ring", 1).bytes);
    Core::SmartPointer<Ring> ring(static_cast<Ring*>(in.ReadObject()));
    ASSERT_FALSE(in.HasFailed());
    ASSERT_TRUE(ring && ring->next);
    EXPECT_EQ(ring->next->next.Get(), ring.Get());
    EXPECT_EQ(Ring::undos, 0);
    ring->next->next.Release();  // the test breaks the loop it asked for
}

// The object a caller loads is never freed by the clean-up of its failed
// load, even one no counted reference holds (on the stack) whose only
// reference was its own link to itself.
TEST(DamagedStreams, AFailedLoadNeverFreesTheObjectBeingLoaded) {
    const int32_t live = Core::Object::GetLiveCount();
    struct Case {
        const char* what;
        Bytes bytes;
        int undos;
    } cases[] = {
        {"the link itself damaged", Builder().i32(5).u8(9).bytes, 1},
        {"the link replaced by a new ring that breaks", Builder().i32(5).ref("T::Ring", 1).i32(6).bytes, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ring ring;
        ring.next = &ring;
        Ring::undos = 0;
        Core::MemoryFile in = TestSupport::Reader(c.bytes);
        in.LoadObject(ring);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_FALSE(ring.next);
        EXPECT_EQ(ring.GetReferenceCount(), 0);
        EXPECT_EQ(Ring::undos, c.undos);
        EXPECT_EQ(Core::Object::GetLiveCount(), live + 1);  // the ring on the stack
    }
    EXPECT_EQ(Core::Object::GetLiveCount(), live);
}

// Several reads made one by a scope: a failure in the last frees what the
// first made too, unless a caller took a counted reference to it.
TEST(DamagedStreams, AReadScopeUndoesAllItsReadsTogether) {
    const Bytes bytes = Builder().ref("T::Node", 1).i32(1).u8(0).u8(0).ref("T::Node", 2).i32(2).u8(0).u8(0)
                            .ref("T::Node", 3).i32(3).u8(0).bytes;
    const int32_t live = Core::Object::GetLiveCount();
    Core::MemoryFile in = TestSupport::Reader(bytes);
    Core::SmartPointer<Node> kept;
    {
        Core::File::ReadScope whole(in);
        Core::Object* first = in.ReadObject();
        kept = Core::ReadObjectOf<Node>(in);
        ASSERT_TRUE(first && kept);
        EXPECT_FALSE(in.HasFailed());
        in.ReadObject();  // cut short: what it gives is not to be kept
        EXPECT_TRUE(in.HasFailed());
        // Until the scope ends, everything the reads made is alive.
        EXPECT_EQ(Core::Object::GetLiveCount(), live + 3);
    }
    EXPECT_EQ(Core::Object::GetLiveCount(), live + 1);
    EXPECT_EQ(kept->value, 2);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
}

TEST(DamagedStreams, StringLengthsAreBounded) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative", Builder().i32(-1).raw("abc").bytes},
        {"INT32_MIN", Builder().i32(INT32_MIN).bytes},
        {"huge", Builder().i32(0x7FFFFFFF).raw("abc").bytes},
        {"beyond the stream", Builder().i32(4).raw("abc").bytes},
        {"truncated count", Bytes{3, 0}},
    };
    for (const Case& c : cases) {
        Core::MemoryFile in = TestSupport::Reader(c.bytes);
        Core::String target("kept");
        Core::ReadString(in, target);
        EXPECT_TRUE(in.HasFailed()) << c.what;
        EXPECT_EQ(target, "kept") << c.what;
    }
}

TEST(DamagedStreams, CountsAreBounded) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
    } cases[] = {
        {"zero", Builder().i32(0).bytes, true},
        {"fits", Builder().i32(2).u8(0).u8(0).bytes, true},
        {"negative", Builder().i32(-1).u8(0).bytes, false},
        {"more than the stream holds", Builder().i32(3).u8(0).u8(0).bytes, false},
        {"huge", Builder().i32(0x7FFFFFFF).u8(0).bytes, false},
        {"truncated", Bytes{1, 0}, false},
    };
    for (const Case& c : cases) {
        Core::MemoryFile in = TestSupport::Reader(c.bytes);
        std::vector<Core::SmartPointer<Node>> items(2, Core::SmartPointer<Node>());
        Core::ReadObjectVector(in, items);
        EXPECT_EQ(!in.HasFailed(), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(items.size(), 2u) << c.what;  // left as it was
        }
    }
    Core::MemoryFile in = TestSupport::Reader(Builder().i32(10).bytes);
    int32_t count = -1;
    EXPECT_FALSE(Core::ReadCount(in, count, 4));  // 10 records of 4 bytes do not fit in 0
    EXPECT_EQ(count, 0);
}

// ------------------------------------------------------------ disk file

TEST(DiskFile, RoundTripThroughDisk) {
    const std::string path = TempPath("round.bin");
    Core::SmartPointer<Node> a(new Node()), b(new Node());
    a->value = -5;
    a->child = b;
    b->link = b.Get();
    {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        ASSERT_FALSE(out.HasFailed());
        out.WriteObject(a.Get());
        Core::WriteString(out, "tail");
        EXPECT_FALSE(out.HasFailed());
    }
    Core::DiskFile in(path.c_str(), Core::DiskFile::ReadMode);
    ASSERT_FALSE(in.HasFailed());
    Core::SmartPointer<Node> ra;
    Core::ReadObjectPointer(in, ra);
    Core::String tail;
    Core::ReadString(in, tail);
    EXPECT_FALSE(in.HasFailed());
    ASSERT_TRUE(ra && ra->child);
    EXPECT_EQ(ra->value, -5);
    EXPECT_EQ(ra->child->link, ra->child.Get());
    EXPECT_EQ(tail, "tail");
    EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(DiskFile, CloseRestartsIds) {
    const std::string first = TempPath("first.bin"), second = TempPath("second.bin");
    Core::SmartPointer<Node> a(new Node()), b(new Node());
    Core::DiskFile file(first.c_str(), Core::DiskFile::WriteMode);
    file.WriteObject(b.Get());
    file.WriteObject(a.Get());
    file.Close();
    EXPECT_TRUE(file.HasFailed());  // nothing open
    file.Open(second.c_str(), Core::DiskFile::WriteMode);
    file.WriteObject(a.Get());
    file.Close();
    EXPECT_EQ(ReadWholeFile(second), Builder().ref("T::Node", 1).i32(0).u8(0).u8(0).bytes);
}

TEST(DiskFile, OpeningAndReadingFailures) {
    EXPECT_TRUE(Core::DiskFile(TempPath("x.bin").c_str(), 2).HasFailed());
    EXPECT_TRUE(Core::DiskFile(TempPath("missing.bin").c_str(), Core::DiskFile::ReadMode).HasFailed());

    const std::string path = TempPath("short.bin");
    {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        const uint8_t two[2] = {1, 2};
        out.Write(two, 2);
    }
    // Engine paths with backslashes reach the same file.
    std::string enginePath = path;
    for (char& c : enginePath)
        if (c == '/') c = '\\';
    Core::DiskFile in(enginePath.c_str(), Core::DiskFile::ReadMode);
    ASSERT_FALSE(in.HasFailed());
    uint8_t four[4] = {9, 9, 9, 9};
    in.Read(four, 4);
    EXPECT_EQ(Bytes(four, four + 4), (Bytes{1, 2, 9, 9}));  // what it could, the rest untouched
    EXPECT_TRUE(in.HasFailed());

    // A string count larger than the file fails before reading.
    const std::string lying = TempPath("lying.bin");
    {
        Core::DiskFile out(lying.c_str(), Core::DiskFile::WriteMode);
        Core::WriteInt32(out, 1 << 30);
        out.Write("abc", 3);
    }
    Core::DiskFile lyingIn(lying.c_str(), Core::DiskFile::ReadMode);
    Core::String target("kept");
    Core::ReadString(lyingIn, target);
    EXPECT_TRUE(lyingIn.HasFailed());
    EXPECT_EQ(target, "kept");
}

// ------------------------------------------------------------ replacing a file whole

namespace {

// The entries of a folder, by name, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that differ from position to position, so a cut shows.
Bytes Pattern(size_t count, uint8_t seed) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

// One save of the file at path: the bytes written, whether the close said
// they took its place, and why not.
struct SaveResult {
    bool closed = false;
    std::string why;
};

SaveResult SaveBytes(const std::string& path, const Bytes& bytes) {
    Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
    out.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    SaveResult result;
    result.closed = out.Close();
    result.why = out.GetFailureText();
    return result;
}

// Leaves what a save of path killed in its middle leaves: the new file
// beside the target.
void KillASaveOf(const std::string& path) {
    const Bytes half = Pattern(50000, 5);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        out.Write(half.data(), static_cast<int32_t>(half.size()));  // beyond the buffer: on disk now
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Runs work in a child process as the unprivileged user nobody (when the
// tests run as root; as their own user otherwise) and gives back the text
// it answered: what a user who is not root is let do.
void AnswerAsNobody(const std::function<std::string()>& work, std::string& answer) {
    const bool root = ::geteuid() == 0;
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const std::string text = work();
        const ssize_t n = ::write(said[1], text.data(), text.size());
        ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 2);
    }
    ::close(said[1]);
    answer.clear();
    char buffer[256];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace

// A write that cannot reach the disk (here the file-size limit stands in for
// a full disk) leaves the file it was to replace exactly as it was, and no
// other file beside it: whether the bytes fail in a write of their own or
// only when the stream's buffer is flushed at the close.
TEST(DiskFileReplacement, AFailedWriteLeavesTheEarlierFileWhole) {
    const TestSupport::TempFolder folder;
    const Bytes earlier = Pattern(3638, 1);
    struct Case {
        const char* what;
        size_t pieces;
        size_t pieceSize;
    };
    const Case cases[] = {
        {"one large write", 1, 165000},
        {"small writes held in the buffer until the close", 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write("slot", earlier);
        const Bytes piece = Pattern(c.pieceSize, 9);
        bool closed = true;
        std::string why;
        {
            const TestSupport::FileSizeLimit full(4096);
            Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
            for (size_t i = 0; i < c.pieces; ++i) out.Write(piece.data(), static_cast<int32_t>(piece.size()));
            closed = out.Close();
            why = out.GetFailureText();
        }
        EXPECT_FALSE(closed);
        EXPECT_EQ(why, "File too large");
        EXPECT_EQ(ReadWholeFile(path), earlier) << "size now " << ReadWholeFile(path).size();
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});
    }
}

// A process killed in the middle of a save leaves the earlier file as it
// was; the next save to that name takes its place whole and clears away
// what the killed one left.
TEST(DiskFileReplacement, AKilledSaveLeavesTheEarlierFileAndTheNextSaveCleansUp) {
    const TestSupport::TempFolder folder;
    const Bytes earlier = Pattern(225384, 3);
    const std::string path = folder.Write("slot", earlier);
    ASSERT_NO_FATAL_FAILURE(KillASaveOf(path));
    EXPECT_EQ(ReadWholeFile(path), earlier) << "size now " << ReadWholeFile(path).size();
    // What the killed save left is a file of a name no listing takes.
    const std::vector<std::string> left = FolderEntries(folder.Path());
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(OS::IsReplacementFileName(left[0])) << left[0];
    EXPECT_EQ(left[0].rfind(".slot.", 0), 0u) << left[0];
    EXPECT_EQ(left[1], "slot");

    const Bytes next = Pattern(1000, 7);
    {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        out.Write(next.data(), static_cast<int32_t>(next.size()));
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(out.GetFailureText(), "");
    }
    EXPECT_EQ(ReadWholeFile(path), next);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});
}

// A save that succeeds writes exactly its bytes, shorter than what was
// there included, and the file keeps its permissions.
TEST(DiskFileReplacement, ASuccessfulSaveReplacesTheBytesAndKeepsThePermissions) {
    const TestSupport::TempFolder folder;
    const std::string path = folder.Write("slot", Pattern(5000, 1));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        Core::WriteString(out, "short");
        EXPECT_FALSE(out.HasFailed());
    }
    EXPECT_EQ(ReadWholeFile(path), Builder().str("short").bytes);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});
}

// A name as long as a file name may be still saves: the new file's name
// keeps within the system's limit.
TEST(DiskFileReplacement, ALongestNameSavesToo) {
    const TestSupport::TempFolder folder;
    const std::string name(255, 'n');
    const std::string path = folder.File(name);
    {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        ASSERT_TRUE(out.IsOpen()) << out.GetFailureText();
        Core::WriteInt32(out, 7);
        EXPECT_TRUE(out.Close()) << out.GetFailureText();
    }
    EXPECT_EQ(ReadWholeFile(path), Builder().i32(7).bytes);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{name});
}

// Whether the bytes are whole UTF-8 characters, none cut short.
bool IsWholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A long name of characters of several bytes: the part of it that the new
// file's name shows ends before a character, never inside one, so that a
// file system that checks UTF-8 takes the new file's name as it took the
// target's; the save and the clean-up of a killed one work as for any name.
TEST(DiskFileReplacement, ALongNameOfWideCharactersIsCutBetweenCharacters) {
    const TestSupport::TempFolder folder;
    std::string name = "a";
    for (int i = 0; i < 84; ++i) name += "\xE2\x82\xAC";  // the euro sign, three bytes
    name += "bb";
    ASSERT_EQ(name.size(), 255u);
    ASSERT_TRUE(IsWholeUtf8(name));
    const std::string path = folder.Write(name, "earlier");
    ASSERT_NO_FATAL_FAILURE(KillASaveOf(path));
    const std::vector<std::string> left = FolderEntries(folder.Path());
    ASSERT_EQ(left.size(), 2u);
    const std::string& made = left[0] == name ? left[1] : left[0];
    EXPECT_TRUE(OS::IsReplacementFileName(made)) << made;
    EXPECT_TRUE(IsWholeUtf8(made)) << made;
    EXPECT_LE(made.size(), 255u);
    // 228 bytes would end inside the 76th character; 226 end before it.
    EXPECT_EQ(made.substr(0, 1 + 226), "." + name.substr(0, 226));
    EXPECT_EQ(made[227], '.');
    const Bytes next = Pattern(900, 3);
    const SaveResult saved = SaveBytes(path, next);
    EXPECT_TRUE(saved.closed) << saved.why;
    EXPECT_EQ(ReadWholeFile(path), next);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{name});
}

// A file that cannot be made says why; a written file that fails is dropped
// when its scope is left by an exception, never put in place half written.
TEST(DiskFileReplacement, FailuresSayWhyAndAnExceptionDiscardsTheFile) {
    const TestSupport::TempFolder folder;
    Core::DiskFile missing(folder.File("no/such/folder/slot").c_str(), Core::DiskFile::WriteMode);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetFailureText(), "No such file or directory");
    EXPECT_FALSE(missing.Close());

    const std::string path = folder.Write("slot", "earlier");
    try {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        Core::WriteString(out, "half");
        throw std::runtime_error("a save that stops in the middle");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadWholeFile(path), Builder().raw("earlier").bytes);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});

    // A stream its writer failed is not put in place either.
    {
        Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
        Core::WriteString(out, "wrong");
        out.SetFailed();
        EXPECT_FALSE(out.Close());
        EXPECT_EQ(out.GetFailureText(), "the data could not be written");
    }
    EXPECT_EQ(ReadWholeFile(path), Builder().raw("earlier").bytes);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});
}

// Two files closed together take their places together; when either fails,
// both earlier files stay as they were.
TEST(DiskFileReplacement, TwoFilesClosedTogetherReplaceBothOrNeither) {
    const TestSupport::TempFolder folder;
    const std::string first = folder.Write("run_gameSaved", Pattern(3000, 1));
    const std::string last = folder.Write("run_replayData", Pattern(100, 2));
    const Bytes big = Pattern(8000, 3);
    const Bytes small = Pattern(50, 4);
    {
        const TestSupport::FileSizeLimit full(4096);
        Core::DiskFile a(first.c_str(), Core::DiskFile::WriteMode);
        Core::DiskFile b(last.c_str(), Core::DiskFile::WriteMode);
        a.Write(big.data(), static_cast<int32_t>(big.size()));
        b.Write(small.data(), static_cast<int32_t>(small.size()));
        EXPECT_FALSE(Core::DiskFile::CloseTogether(a, b));
        EXPECT_EQ(a.GetFailureText(), "File too large");
        EXPECT_EQ(b.GetFailureText(), "");
    }
    EXPECT_EQ(ReadWholeFile(first), Pattern(3000, 1));
    EXPECT_EQ(ReadWholeFile(last), Pattern(100, 2));
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"run_gameSaved", "run_replayData"}));
    {
        Core::DiskFile a(first.c_str(), Core::DiskFile::WriteMode);
        Core::DiskFile b(last.c_str(), Core::DiskFile::WriteMode);
        a.Write(big.data(), static_cast<int32_t>(big.size()));
        b.Write(small.data(), static_cast<int32_t>(small.size()));
        EXPECT_TRUE(Core::DiskFile::CloseTogether(a, b));
    }
    EXPECT_EQ(ReadWholeFile(first), big);
    EXPECT_EQ(ReadWholeFile(last), small);
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"run_gameSaved", "run_replayData"}));
}

// A link is written through, as before: the file it names takes the new
// bytes and the link stays. A device has no bytes to keep and is never
// renamed over: it is written in place (a full one says so).
TEST(DiskFileReplacement, LinksAreFollowedAndDevicesWrittenInPlace) {
    const TestSupport::TempFolder folder;
    const std::string real = folder.Write("real", "earlier");
    const std::string link = folder.File("slot");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    {
        Core::DiskFile out(link.c_str(), Core::DiskFile::WriteMode);
        Core::WriteInt32(out, 5);
        EXPECT_TRUE(out.Close()) << out.GetFailureText();
    }
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadWholeFile(real), Builder().i32(5).bytes);
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"real", "slot"}));

    // Copies of the null and the full device in the test's own folder, so
    // that a fault here can harm nothing else; making them needs root.
    struct Device {
        const char* name;
        unsigned minor;
        bool written;
        const char* why;
    };
    for (const Device& d : {Device{"null", 3, true, ""}, Device{"full", 7, false, "No space left on device"}}) {
        SCOPED_TRACE(d.name);
        const std::string path = folder.File(d.name);
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, d.minor)) != 0) GTEST_SKIP() << "no devices can be made";
        {
            Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
            ASSERT_TRUE(out.IsOpen()) << out.GetFailureText();
            Core::WriteString(out, "bytes");
            EXPECT_EQ(out.Close(), d.written);
            EXPECT_EQ(out.GetFailureText(), d.why);
        }
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"full", "null", "real", "slot"}));
}

// A save clears away only what a dead save of exactly its own target left:
// a user's file that merely looks like a new file stays, and so does what a
// dead save of another name left, even one that shares all but the last
// byte of a name as long as the system allows.
TEST(DiskFileReplacement, ASaveRemovesOnlyWhatADeadSaveOfItsOwnNameLeft) {
    const std::string longName(254, 'p');
    struct Case {
        const char* what;
        std::string saved;       // the name saved
        std::string lookAlike;   // a file beside it that must stay
        bool leftByADeadSave;    // made by a killed save of that name, else by the user
    };
    const Case cases[] = {
        {"a user's backup", "notes", ".notes.saving-backup", false},
        {"a user's file of six letters and digits", "notes", ".notes.saving-A1b2C3", false},
        {"a dead save of a longest name one byte apart", longName + "b", longName + "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::TempFolder inner;  // a folder of each case's own
        const std::string path = inner.Write(c.saved, "earlier");
        std::vector<std::string> before;
        if (c.leftByADeadSave) {
            inner.Write(c.lookAlike, "other");
            KillASaveOf(inner.File(c.lookAlike));
            before = FolderEntries(inner.Path());
            ASSERT_EQ(before.size(), 3u);
        } else {
            inner.Write(c.lookAlike, "the user's own");
            before = FolderEntries(inner.Path());
        }
        const Bytes next = Pattern(700, 2);
        const SaveResult saved = SaveBytes(path, next);
        EXPECT_TRUE(saved.closed) << saved.why;
        EXPECT_EQ(ReadWholeFile(path), next);
        EXPECT_EQ(FolderEntries(inner.Path()), before);
        if (!c.leftByADeadSave) {
            EXPECT_EQ(ReadWholeFile(inner.File(c.lookAlike)), Builder().raw("the user's own").bytes);
        } else {
            // Its own next save does clear it away.
            EXPECT_TRUE(SaveBytes(inner.File(c.lookAlike), next).closed);
            EXPECT_EQ(FolderEntries(inner.Path()), (std::vector<std::string>{c.lookAlike, c.saved}));
        }
    }
}

// Two saves of one name at once, the first held in its middle while the
// second runs whole: both succeed, the last to finish is what the file
// holds, whole, and nothing else is left in the folder; whether the two
// run in one process or in two.
TEST(DiskFileReplacement, TwoSavesOfOneNameAtOnceBothComplete) {
    const Bytes slow = Pattern(90000, 11);
    const Bytes quick = Pattern(3000, 12);
    for (const bool twoProcesses : {false, true}) {
        SCOPED_TRACE(twoProcesses ? "two processes" : "one process");
        const TestSupport::TempFolder folder;
        const std::string path = folder.Write("slot", Pattern(500, 10));
        SaveResult slowSave;
        if (!twoProcesses) {
            Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
            out.Write(slow.data(), 50000);  // beyond the buffer: on disk now
            const SaveResult quickSave = SaveBytes(path, quick);
            EXPECT_TRUE(quickSave.closed) << quickSave.why;
            EXPECT_EQ(ReadWholeFile(path), quick);
            out.Write(slow.data() + 50000, static_cast<int32_t>(slow.size() - 50000));
            slowSave.closed = out.Close();
            slowSave.why = out.GetFailureText();
        } else {
            // The child saves slowly: it begins, says so, and finishes only
            // once the parent's whole save is done.
            int begun[2], go[2], said[2];
            ASSERT_EQ(::pipe(begun), 0);
            ASSERT_EQ(::pipe(go), 0);
            ASSERT_EQ(::pipe(said), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                std::string text;
                {
                    Core::DiskFile out(path.c_str(), Core::DiskFile::WriteMode);
                    out.Write(slow.data(), 50000);
                    char c = 'b';
                    if (::write(begun[1], &c, 1) != 1) ::_exit(2);
                    if (::read(go[0], &c, 1) != 1) ::_exit(2);
                    out.Write(slow.data() + 50000, static_cast<int32_t>(slow.size() - 50000));
                    text = out.Close() ? "closed" : "failed: " + out.GetFailureText();
                }
                const ssize_t n = ::write(said[1], text.data(), text.size());
                ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 2);
            }
            ::close(said[1]);
            char c = 0;
            ASSERT_EQ(::read(begun[0], &c, 1), 1);
            const SaveResult quickSave = SaveBytes(path, quick);
            EXPECT_TRUE(quickSave.closed) << quickSave.why;
            EXPECT_EQ(ReadWholeFile(path), quick);
            ASSERT_EQ(::write(go[1], &c, 1), 1);
            std::string text;
            char buffer[256];
            for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            for (int fd : {begun[0], begun[1], go[0], go[1], said[0]}) ::close(fd);
            slowSave.closed = text == "closed";
            slowSave.why = text;
        }
        EXPECT_TRUE(slowSave.closed) << slowSave.why;
        EXPECT_EQ(ReadWholeFile(path), slow) << "size now " << ReadWholeFile(path).size();
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});
    }
}

// A link is written through whether the file it names is there or not: that
// file takes the bytes and the link stays, as when the file was written
// through the link directly; a link into a folder that is missing fails as
// that write would.
TEST(DiskFileReplacement, ALinkWritesTheFileItNamesEvenWhenThatIsMissing) {
    struct Case {
        const char* what;
        const char* pointsTo;  // relative to the link's folder
        bool folderThere;
        bool realThere;
        const char* why;
    };
    const Case cases[] = {
        {"to a file", "other/real", true, true, ""},
        {"dangling", "other/real", true, false, ""},
        {"dangling through a link", "hop", true, false, ""},
        {"into a missing folder", "other/real", false, false, "No such file or directory"},
        {"dangling, beside a user's file of its name in capitals", "other/real", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::TempFolder folder;
        if (c.folderThere) std::filesystem::create_directory(folder.File("other"));
        if (c.realThere) folder.Write("other/real", "earlier");
        const std::string link = folder.File("slot");
        ASSERT_EQ(::symlink(c.pointsTo, link.c_str()), 0);
        if (std::string(c.pointsTo) == "hop") {
            ASSERT_EQ(::symlink("other/real", folder.File("hop").c_str()), 0);
        }
        // The exact spelling is the link: "SLOT" is another file, which
        // only a name of no exact entry would reach.
        const bool capitals = std::string(c.what).find("capitals") != std::string::npos;
        if (capitals) folder.Write("SLOT", "USER FILE");
        const Bytes bytes = Pattern(300, 4);
        const SaveResult saved = SaveBytes(link, bytes);
        EXPECT_EQ(saved.closed, *c.why == '\0');
        EXPECT_EQ(saved.why, c.why);
        struct stat st {};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        if (*c.why == '\0') {
            EXPECT_EQ(ReadWholeFile(folder.File("other/real")), bytes);
            EXPECT_EQ(FolderEntries(folder.File("other")), std::vector<std::string>{"real"});
        }
        std::vector<std::string> top{"slot"};
        if (c.folderThere) top.insert(top.begin(), "other");
        if (std::string(c.pointsTo) == "hop") top.insert(top.begin(), "hop");
        if (capitals) {
            top.insert(top.begin(), "SLOT");
            EXPECT_EQ(ReadWholeFile(folder.File("SLOT")), Builder().raw("USER FILE").bytes);
        }
        EXPECT_EQ(FolderEntries(folder.Path()), top);
    }
}

// A file its user may not write is not replaced, though the folder would
// let a new file be put in its place: the save fails as writing the file
// itself would, and the file stays as it was; a file the user may write is
// saved with its permissions. Run as a user that owns nothing here (the
// tests may run as root, who may write anything).
TEST(DiskFileReplacement, AFileItsUserMayNotWriteIsNotReplaced) {
    struct Case {
        const char* what;
        mode_t mode;
        const char* why;
    };
    const Case cases[] = {
        {"read-only", 0444, "Permission denied"},
        {"writable", 0644, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestSupport::TempFolder folder;
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
        const Bytes earlier = Pattern(800, 6);
        const std::string path = folder.Write("slot", earlier);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const bool root = ::geteuid() == 0;
        // The unprivileged user's own file.
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        const Bytes next = Pattern(400, 8);
        std::string text;
        ASSERT_NO_FATAL_FAILURE(AnswerAsNobody(
            [&] {
                const SaveResult saved = SaveBytes(path, next);
                return saved.closed ? std::string("closed") : saved.why;
            },
            text));
        EXPECT_EQ(text, *c.why == '\0' ? std::string("closed") : std::string(c.why));
        EXPECT_EQ(ReadWholeFile(path), *c.why == '\0' ? next : earlier);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"slot"});
    }
}

// Two files whose names are as long as their folder allows, the start
// state and data file of a replay of a 205-byte name among them, close
// together as any other two: saved twice, the second pair replaces the
// first whole; a second pair that fails leaves the first byte for byte.
TEST(DiskFileReplacement, TwoFilesOfLongNamesClosedTogetherReplaceBothOrNeither) {
    for (const size_t length : {size_t{205}, size_t{243}}) {
        SCOPED_TRACE(length);
        const TestSupport::TempFolder folder;
        const std::string first = folder.File(std::string(length, 'r') + "_gameSaved");
        const std::string last = folder.File(std::string(length, 'r') + "_replayData");
        struct Round {
            const char* what;
            Bytes start;
            Bytes data;
            bool fits;
        };
        const Round rounds[] = {
            {"first", Pattern(3000, 1), Pattern(100, 2), true},
            {"second", Pattern(2500, 3), Pattern(60, 4), true},
            {"third, failing", Pattern(8000, 5), Pattern(50, 6), false},
        };
        std::vector<std::string> names{std::string(length, 'r') + "_gameSaved", std::string(length, 'r') + "_replayData"};
        Bytes start, data;
        for (const Round& r : rounds) {
            SCOPED_TRACE(r.what);
            bool together = false;
            std::string why;
            {
                const TestSupport::FileSizeLimit full(r.fits ? RLIM_INFINITY : 4096);
                Core::DiskFile a(first.c_str(), Core::DiskFile::WriteMode);
                Core::DiskFile b(last.c_str(), Core::DiskFile::WriteMode);
                a.Write(r.start.data(), static_cast<int32_t>(r.start.size()));
                b.Write(r.data.data(), static_cast<int32_t>(r.data.size()));
                together = Core::DiskFile::CloseTogether(a, b);
                why = a.GetFailureText() + "|" + b.GetFailureText();
            }
            EXPECT_EQ(together, r.fits) << why;
            if (r.fits) {
                start = r.start;
                data = r.data;
            }
            EXPECT_EQ(ReadWholeFile(first), start) << "size now " << ReadWholeFile(first).size();
            EXPECT_EQ(ReadWholeFile(last), data) << "size now " << ReadWholeFile(last).size();
            EXPECT_EQ(FolderEntries(folder.Path()), names);
        }
    }
}

// Two files closed together where the first's earlier file may not be moved
// (a folder with the sticky bit, the file another user's) while the last's
// may: the last's earlier file, already moved aside, is put back, and both
// stay byte for byte. Run as a user that owns only the last file.
TEST(DiskFileReplacement, TwoFilesClosedTogetherPutBackWhatWasMovedAside) {
    if (::geteuid() != 0) GTEST_SKIP() << "the files of two users are made as root";
    const TestSupport::TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
    const Bytes startBytes = Pattern(3000, 1);
    const Bytes dataBytes = Pattern(100, 2);
    const std::string first = folder.Write("run_gameSaved", startBytes);
    const std::string last = folder.Write("run_replayData", dataBytes);
    ASSERT_EQ(::chmod(first.c_str(), 0666), 0);
    ASSERT_EQ(::chown(last.c_str(), 65534, 65534), 0);
    std::string text;
    ASSERT_NO_FATAL_FAILURE(AnswerAsNobody(
        [&] {
            const Bytes big = Pattern(8000, 3), small = Pattern(50, 4);
            Core::DiskFile a(first.c_str(), Core::DiskFile::WriteMode);
            Core::DiskFile b(last.c_str(), Core::DiskFile::WriteMode);
            a.Write(big.data(), static_cast<int32_t>(big.size()));
            b.Write(small.data(), static_cast<int32_t>(small.size()));
            Core::DiskFile::Earlier kept = Core::DiskFile::Earlier::Lost;
            const bool together = Core::DiskFile::CloseTogether(a, b, &kept);
            return std::string(together ? "closed" : "failed") + "|" + a.GetFailureText() + "|" +
                   b.GetFailureText() + "|" + (kept == Core::DiskFile::Earlier::AsItWas ? "kept" : "not kept");
        },
        text));
    EXPECT_EQ(text, "failed|Operation not permitted||kept");
    EXPECT_EQ(ReadWholeFile(first), startBytes) << "size now " << ReadWholeFile(first).size();
    EXPECT_EQ(ReadWholeFile(last), dataBytes) << "size now " << ReadWholeFile(last).size();
    struct stat st {};
    ASSERT_EQ(::stat(last.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"run_gameSaved", "run_replayData"}));
}

TEST(FileNames, GetFileName) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\game\\Resources\\Fonts\\arial", "arial"}, {"plain.png", "plain.png"}, {"dir\\", ""},
        {"", ""}, {"\\lead", "lead"}, {"a/b\\c/d", "c/d"},
    };
    for (const Case& c : cases) EXPECT_EQ(Core::GetFileName(c.path), c.name) << c.path;
}
