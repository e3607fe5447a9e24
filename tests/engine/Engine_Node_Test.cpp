// Scene nodes and groups without a device: the byte-stream records, creation
// by class name, copies with their controllers, search, flags, and the world
// matrices and boxes that an update carries down the tree.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_Node.h"
#include "engine/Engine_TransformationGroup.h"
#include "renderer/Renderer_Effect.h"
#include "support/TestSupport_Streams.h"

namespace {

using Core::SmartPointer;
using Engine::Group;
using Engine::Node;
using Engine::TransformationGroup;

using TestSupport::Bytes;

// Fills the sixteen elements with -1.0, -0.75, … up to 2.75, so every element differs from every
// other and a record that swapped, shifted or dropped an element would not read back equal.
Math::Matrix4x4 Numbered() {
    Math::Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = 0.25f * static_cast<float>(i) - 1.0f;
    return m;
}

// The 74 bytes add up as 64 for sixteen matrix floats at offsets 0 to 63, one parent byte at 64,
// five flag bytes at 65 to 69 and four name bytes at 70 to 73.
TEST(NodeRecordTest, ParentlessUnnamedNodeWritesSeventyFourBytes) {
    SmartPointer<Node> node(CORE_NEW Node());
    Core::MemoryFile file;
    node->Save(file);
    const auto bytes = Bytes(file);
    ASSERT_EQ(bytes.size(), 74u);
    // The identity matrix, a null parent, flags 1 1 0 1 0, an empty name.
    float m0 = 0.0f;
    // Copies the first four bytes into a float in host byte order; the identity's first element is
    // 1.
    std::memcpy(&m0, &bytes[0], 4);
    EXPECT_EQ(m0, 1.0f);
    EXPECT_EQ(bytes[64], 0);
    // The extra parentheses keep the commas inside the braced lists from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 65, bytes.begin() + 70)), (std::vector<uint8_t>{1, 1, 0, 1, 0}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 70, bytes.end())), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// The name "Hero\\Body" is nine characters after escaping, which is why the record grows from 74
// to 83 bytes.
TEST(NodeRecordTest, RecordRoundTripsByteExactly) {
    SmartPointer<Node> node(CORE_NEW Node());
    // The world matrix itself is set here; the round trip checks that the record carries it
    // unchanged.
    node->worldMatrix = Numbered();
    node->SetName("Hero\\Body");
    node->SetVisible(false, false);
    node->SetDebugDisplay(true, false);
    node->hudObject = true;
    node->boundsToParent = false;
    // A box that the record must not carry.
    node->GetBounds().Transform(Math::Matrix4x4::Translation(50.0f, 0.0f, 0.0f));
    Core::MemoryFile first;
    node->Save(first);
    ASSERT_EQ(first.GetBuffer().GetSize(), 74 + 9);

    SmartPointer<Node> loaded(CORE_NEW Node());
    Core::MemoryFile in(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    // Loads into a fresh node, so every field compared below can only come from the bytes.
    loaded->Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(loaded->worldMatrix, node->worldMatrix);
    EXPECT_EQ(loaded->GetName(), "Hero\\Body");
    EXPECT_FALSE(loaded->IsVisible());
    EXPECT_TRUE(loaded->IsDebugDisplay());
    EXPECT_TRUE(loaded->hudObject);
    EXPECT_FALSE(loaded->boundsToParent);
    EXPECT_EQ(loaded->parent, nullptr);
    // The box is the new node's 10-unit cube.
    EXPECT_EQ(loaded->GetBounds().GetBox().corners[0], Math::Vector3D(5.0f, 5.0f, 5.0f));

    // Saving the loaded node must give the same bytes, so the load restored every byte it read and
    // nothing was normalised on the way.
    Core::MemoryFile second;
    loaded->Save(second);
    EXPECT_EQ(Bytes(second), Bytes(first));
}

// Default bytes at 65 to 69 are 1 1 0 1 0. So flipping bounds-to-parent clears byte 66, debug
// display sets byte 67, hiding clears byte 68, and HUD sets byte 69.
TEST(NodeRecordTest, EachFlagHasItsOwnByteAfterTheParent) {
    // A symmetric swap of two flags would still round-trip: pin each byte.
    struct Case {
        const char* flag;
        void (*flip)(Node&);
        size_t offset;
    } cases[] = {
        {"bounds to parent", [](Node& n) { n.boundsToParent = false; }, 66},
        {"debug display", [](Node& n) { n.SetDebugDisplay(true, false); }, 67},
        {"visible", [](Node& n) { n.SetVisible(false, false); }, 68},
        {"HUD", [](Node& n) { n.hudObject = true; }, 69},
    };
    SmartPointer<Node> plain(CORE_NEW Node());
    Core::MemoryFile plainFile;
    plain->Save(plainFile);
    const auto defaults = Bytes(plainFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        SmartPointer<Node> node(CORE_NEW Node());
        c.flip(*node);
        Core::MemoryFile file;
        node->Save(file);
        const auto bytes = Bytes(file);
        ASSERT_EQ(bytes.size(), defaults.size());
        // Every byte is compared, so a flag that also changed some other byte fails here, not just
        // one that missed its own.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i == c.offset) EXPECT_NE(bytes[i], defaults[i]) << "byte " << i;
            else EXPECT_EQ(bytes[i], defaults[i]) << "byte " << i;
        }
        // Loading the flipped record checks that reading maps each byte back to the same flag as
        // writing did.
        SmartPointer<Node> loaded(CORE_NEW Node());
        Core::MemoryFile in(file.GetBuffer().GetData(), file.GetBuffer().GetSize());
        loaded->Load(in);
        EXPECT_EQ(loaded->boundsToParent, node->boundsToParent);
        EXPECT_EQ(loaded->IsDebugDisplay(), node->IsDebugDisplay());
        EXPECT_EQ(loaded->IsVisible(), node->IsVisible());
        EXPECT_EQ(loaded->hudObject, node->hudObject);
    }
}

// The full record is 78 bytes (74 plus the four characters of "name"). The cuts fall on an empty
// stream, mid-matrix, just before the parent byte, just before the name's four bytes, and one
// character into the name. Each one must leave the stream failed.
TEST(NodeRecordTest, ShortRecordFailsTheStream) {
    SmartPointer<Node> node(CORE_NEW Node());
    node->SetName("name");
    Core::MemoryFile full;
    node->Save(full);
    for (int32_t cut : {0, 10, 64, 70, 75}) {
        SCOPED_TRACE(cut);
        Core::MemoryFile in(full.GetBuffer().GetData(), cut);
        SmartPointer<Node> loaded(CORE_NEW Node());
        loaded->Load(in);
        EXPECT_TRUE(in.HasFailed());
    }
}

// Each registered name must create an object that reports that same class name and size, and whose
// node type matches the number listed.
TEST(NodeRegistryTest, NodeClassesAreCreatedByName) {
    struct Case {
        const char* name;
        int32_t nodeType;
    } cases[] = {{"Engine::Node", 0}, {"Engine::Group", 3}, {"Engine::TransformationGroup", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPointer<Core::Object> object(Core::CreateObjectByName(c.name));
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->GetClassName(), c.name);
        auto* node = dynamic_cast<Node*>(object.Get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetNodeType(), c.nodeType);
        EXPECT_EQ(node->GetSize(), object->GetSize());
    }
    // Camera and scene graph are not creatable by name; the lookup answers null for them.
    EXPECT_EQ(Core::CreateObjectByName("Engine::Camera"), nullptr);
    EXPECT_EQ(Core::CreateObjectByName("Engine::SceneGraph"), nullptr);
}

// WriteObject writes through object references, unlike Save: each object is written once and later
// mentions refer back to it, so parents and children are relinked on read.
TEST(NodeRecordTest, TreeRoundTripsThroughObjectReferences) {
    SmartPointer<TransformationGroup> root(CORE_NEW TransformationGroup());
    root->SetName("root");
    root->SetLocalMatrix(Math::Matrix4x4::Translation(1.0f, 2.0f, 3.0f));
    SmartPointer<Group> group(CORE_NEW Group());
    group->SetName("group");
    SmartPointer<Node> leaf(CORE_NEW Node());
    leaf->SetName("leaf");
    SmartPointer<Node> second(CORE_NEW Node());
    second->SetName("second");
    root->AddChild(group);
    group->AddChild(leaf);
    root->AddChild(second);
    // The leaf's parent reference names the group, written before it: the
    // second mention is an id alone.

    Core::MemoryFile out;
    out.WriteObject(root.Get());
    Core::MemoryFile in(out.GetBuffer().GetData(), out.GetBuffer().GetSize());
    SmartPointer<Core::Object> read(in.ReadObject());
    ASSERT_FALSE(in.HasFailed());
    auto* loadedRoot = dynamic_cast<TransformationGroup*>(read.Get());
    ASSERT_NE(loadedRoot, nullptr);
    EXPECT_EQ(loadedRoot->GetLocalMatrix(), Math::Matrix4x4::Translation(1.0f, 2.0f, 3.0f));
    // Child order must survive: the group first, the second leaf after it.
    ASSERT_EQ(loadedRoot->GetChildCount(), 2);
    auto* loadedGroup = dynamic_cast<Group*>(loadedRoot->GetChild(0));
    ASSERT_NE(loadedGroup, nullptr);
    EXPECT_EQ(loadedGroup->GetName(), "group");
    EXPECT_EQ(loadedGroup->parent, loadedRoot);
    ASSERT_EQ(loadedGroup->GetChildCount(), 1);
    EXPECT_EQ(loadedGroup->GetChild(0)->GetName(), "leaf");
    EXPECT_EQ(loadedGroup->GetChild(0)->parent, loadedGroup);
    EXPECT_EQ(loadedRoot->GetChild(1)->GetName(), "second");
    EXPECT_EQ(loadedRoot->GetChild(1)->parent, loadedRoot);

    Core::MemoryFile again;
    again.WriteObject(loadedRoot);
    // Writing the loaded tree again must reproduce the stream byte for byte, so reading rebuilt
    // the same objects in the same order.
    EXPECT_EQ(Bytes(again), Bytes(out));
}

// Overwrites the last four bytes of a childless group's record, which the test takes as its child
// count, with 1073741824 in host byte order. The stream holds no children, so the load must fail
// and leave the group with none.
TEST(NodeRecordTest, GroupWithAnImpossibleChildCountFailsCleanly) {
    SmartPointer<Group> group(CORE_NEW Group());
    Core::MemoryFile out;
    group->Save(out);
    auto bytes = Bytes(out);
    const uint32_t huge = 0x40000000u;
    std::memcpy(&bytes[bytes.size() - 4], &huge, 4);
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SmartPointer<Group> loaded(CORE_NEW Group());
    loaded->Load(in);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(loaded->GetChildCount(), 0);
}

// ------------------------------------------------------------ copies

class CountingController : public Engine::Controller {
public:
    explicit CountingController(int* updates) : m_updates(updates) {}
    Core::Object* CreateInstance() override { return CORE_NEW CountingController(m_updates); }
    // Records the node it is attached to, so a test can check which node took it.
    void OnAttach(Node* owner) override { lastAttached = owner; }
    void Update(float) override { ++*m_updates; }
    Node* lastAttached = nullptr;

private:
    int* m_updates;
};

TEST(NodeCopyTest, CopyKeepsParentAndNameAndOwnsNewControllers) {
    int updates = 0;
    SmartPointer<Group> parent(CORE_NEW Group());
    SmartPointer<Node> node(CORE_NEW Node());
    node->SetName("original");
    parent->AddChild(node);
    SmartPointer<CountingController> controller(CORE_NEW CountingController(&updates));
    node->AddController(controller);
    EXPECT_EQ(controller->GetOwner(), node.Get());

    // The copy keeps the parent pointer, but the parent's child list still holds only the
    // original.
    SmartPointer<Node> copy(static_cast<Node*>(node->CreateInstance()));
    EXPECT_EQ(copy->parent, parent.Get());
    EXPECT_EQ(copy->GetName(), "original");
    EXPECT_EQ(parent->GetChildCount(), 1);
    ASSERT_EQ(copy->GetControllerCount(), 1);
    EXPECT_NE(copy->GetController(0), controller.Get());
    EXPECT_EQ(copy->GetController(0)->GetOwner(), copy.Get());

    // One update of the copy runs only the copy's own controller, giving a count of exactly 1.
    copy->Update(0.016f);
    EXPECT_EQ(updates, 1);
    Engine::Controller* copied = copy->GetController(0);
    // Holds the copied controller so it outlives the copy; releasing the copy then destroys the
    // node, and its owner must read null.
    SmartPointer<Engine::Controller> keep(copied);
    copy.Release();
    EXPECT_EQ(keep->GetOwner(), nullptr);  // told at the node's destruction
}

// The child is cloned, not shared. The clone's parent is the new group, and the original child
// still points at the original group.
TEST(NodeCopyTest, GroupCopyClonesChildrenUnderTheNewGroup) {
    SmartPointer<Group> group(CORE_NEW Group());
    SmartPointer<Node> child(CORE_NEW Node());
    child->SetName("child");
    group->AddChild(child);
    SmartPointer<Group> copy(static_cast<Group*>(group->CreateInstance()));
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_NE(copy->GetChild(0), child.Get());
    EXPECT_EQ(copy->GetChild(0)->parent, copy.Get());
    EXPECT_EQ(copy->GetChild(0)->GetName(), "child");
    EXPECT_EQ(child->parent, group.Get());
}

// ------------------------------------------------------------ the tree

TEST(NodeTreeTest, FindByNameVisitsANodeBeforeItsChildren) {
    // The root and the grandchild share a name, so the root is found first when searching from the
    // root, and the grandchild is found when searching from the middle group.
    SmartPointer<Group> root(CORE_NEW Group());
    SmartPointer<Group> middle(CORE_NEW Group());
    SmartPointer<Node> grandchild(CORE_NEW Node());
    SmartPointer<Node> unnamed(CORE_NEW Node());
    root->SetName("same");
    middle->SetName("middle");
    grandchild->SetName("same");
    root->AddChild(middle);
    middle->AddChild(grandchild);
    middle->AddChild(unnamed);
    EXPECT_EQ(root->FindByName("same").Get(), root.Get());
    EXPECT_EQ(root->FindByName("middle").Get(), middle.Get());
    EXPECT_EQ(middle->FindByName("same").Get(), grandchild.Get());
    // Every other node is named, so the empty name can only match the unnamed leaf.
    EXPECT_EQ(root->FindByName("").Get(), unnamed.Get());
    // Matching is exact and case-sensitive: a different case or a prefix finds nothing.
    EXPECT_FALSE(root->FindByName("Same"));
    EXPECT_FALSE(root->FindByName("sam"));
}

// The second argument decides recursion; without it only the node itself changes.
TEST(NodeTreeTest, VisibleFlagReachesDescendantsOnlyWhenRecursive) {
    SmartPointer<Group> root(CORE_NEW Group());
    SmartPointer<Group> middle(CORE_NEW Group());
    SmartPointer<Node> leaf(CORE_NEW Node());
    root->AddChild(middle);
    middle->AddChild(leaf);
    root->SetVisible(false, false);
    EXPECT_FALSE(root->IsVisible());
    EXPECT_TRUE(middle->IsVisible());
    EXPECT_TRUE(leaf->IsVisible());
    root->SetVisible(false, true);
    EXPECT_FALSE(middle->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
    root->SetDebugDisplay(true, true);
    EXPECT_TRUE(leaf->IsDebugDisplay());
}

// Node a is listed at index 0 and again at index 2. Removing it drops index 0, leaving b then a.
TEST(NodeTreeTest, RemoveChildTakesTheFirstEntryOnly) {
    SmartPointer<Group> group(CORE_NEW Group());
    SmartPointer<Node> a(CORE_NEW Node());
    SmartPointer<Node> b(CORE_NEW Node());
    group->AddChild(a);
    group->AddChild(b);
    group->AddChild(a);
    group->AddChild(SmartPointer<Node>());  // ignored
    ASSERT_EQ(group->GetChildCount(), 3);
    group->RemoveChild(a);
    ASSERT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(group->GetChild(0), b.Get());
    EXPECT_EQ(group->GetChild(1), a.Get());
    SmartPointer<Node> stranger(CORE_NEW Node());
    group->RemoveChild(stranger);
    EXPECT_EQ(group->GetChildCount(), 2);
    EXPECT_EQ(a->parent, group.Get());  // parent links stay
    // Two references remain, the test's and the one left entry's, so the removed entry released
    // its reference.
    EXPECT_EQ(a->GetReferenceCount(), 2);
}

// Many children leaving at once leave the group as removing each in turn
// would: the first entry of each node named (a node named twice takes two
// entries), strangers change nothing, the others keep their drawing order,
// and each removed entry's reference goes.
TEST(NodeTreeTest, RemoveChildrenMatchesRemovingEachInTurn) {
    // Node numbers index into ten fresh nodes per case.
    struct Case {
        const char* name;
        std::vector<int> children;  // node numbers, in list order
        std::vector<int> leaving;   // node numbers; 9 is no child
    };
    const Case cases[] = {
        {"none leave", {0, 1, 2}, {}},
        {"every other", {0, 1, 2, 3, 4, 5}, {1, 3, 5}},
        {"all, in reverse", {0, 1, 2, 3}, {3, 2, 1, 0}},
        {"listed twice, named once: the first entry goes", {0, 1, 0, 2}, {0}},
        {"listed twice, named twice: both go", {0, 1, 0, 2}, {0, 0}},
        {"named more often than listed", {0, 1, 2}, {1, 1, 1}},
        {"a stranger", {0, 1, 2}, {9, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SmartPointer<Node>> nodes;
        for (int i = 0; i < 10; ++i) nodes.emplace_back(CORE_NEW Node());
        // Both groups get the same children in the same order; one loses them through the batch
        // call, the other one at a time, and the lists must end identical.
        SmartPointer<Group> batch(CORE_NEW Group()), oneByOne(CORE_NEW Group());
        for (int child : c.children) {
            batch->AddChild(nodes[child]);
            oneByOne->AddChild(nodes[child]);
        }
        std::vector<Node*> leaving;
        for (int node : c.leaving) {
            leaving.push_back(nodes[node].Get());
            oneByOne->RemoveChild(nodes[node]);
        }
        batch->RemoveChildren(leaving);
        ASSERT_EQ(batch->GetChildCount(), oneByOne->GetChildCount());
        for (int32_t i = 0; i < batch->GetChildCount(); ++i) EXPECT_EQ(batch->GetChild(i), oneByOne->GetChild(i));
        // Held here and by each group's remaining entries.
        for (const auto& node : nodes) {
            int32_t entries = 0;
            // Each remaining entry counts twice because the node sits at the same place in both
            // groups. For example, with children 0 1 0 2 and node 0 leaving once, node 0 keeps one
            // entry: 1 + 2 = 3 references.
            for (int32_t i = 0; i < batch->GetChildCount(); ++i) entries += batch->GetChild(i) == node.Get() ? 2 : 0;
            EXPECT_EQ(node->GetReferenceCount(), 1 + entries);
        }
    }
}

// The root is a plain group whose world matrix is set directly, so the update starts from that
// stored translation of 5 in y.
TEST(NodeTreeTest, TransformationGroupsComposeParentTimesLocal) {
    SmartPointer<Group> root(CORE_NEW Group());
    SmartPointer<TransformationGroup> outer(CORE_NEW TransformationGroup());
    SmartPointer<TransformationGroup> inner(CORE_NEW TransformationGroup());
    SmartPointer<Node> leaf(CORE_NEW Node());
    root->worldMatrix = Math::Matrix4x4::Translation(0.0f, 5.0f, 0.0f);
    root->AddChild(outer);
    outer->AddChild(inner);
    inner->AddChild(leaf);
    outer->SetLocalMatrix(Math::Matrix4x4::Translation(10.0f, 0.0f, 0.0f));
    inner->SetLocalMatrix(Math::Matrix4x4::RotationZ(90.0f));
    // Updating from the first group below the root: groups copy their
    // parent's stored matrix.
    outer->Update(0.0f);
    // Outer's world is the root's (0, 5) times its own translation of 10 in x, giving (10, 5).
    EXPECT_EQ(outer->worldMatrix.m[12], 10.0f);
    EXPECT_EQ(outer->worldMatrix.m[13], 5.0f);
    // The leaf takes inner's matrix: (1, 0, 0) rotated 90 degrees about z is (0, 1, 0), and moving
    // it by (10, 5) gives (10, 6).
    const Math::Vector3D p = leaf->worldMatrix.TransformPoint(Math::Vector3D(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.y, 6.0f, 1e-5);
    // GetWorldMatrix recomputes parent times local, matching outer's stored matrix times the
    // rotation.
    const Math::Matrix4x4 fresh = inner->GetWorldMatrix();
    EXPECT_EQ(fresh, outer->worldMatrix * Math::Matrix4x4::RotationZ(90.0f));
    // Without a parent a transformation group answers its local matrix.
    SmartPointer<TransformationGroup> alone(CORE_NEW TransformationGroup());
    alone->SetLocalMatrix(Math::Matrix4x4::Translation(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(alone->GetWorldMatrix(), Math::Matrix4x4::Translation(3.0f, 0.0f, 0.0f));
}

// Folds over every corner, starting from the first, to get the box's smallest x.
float MinX(const Math::BoundingVolume& box) {
    float x = box.corners[0].x;
    for (const auto& c : box.corners) x = std::min(x, c.x);
    return x;
}
// The same fold as MinX, for the largest x.
float MaxX(const Math::BoundingVolume& box) {
    float x = box.corners[0].x;
    for (const auto& c : box.corners) x = std::max(x, c.x);
    return x;
}

// Every new node's box is the 10-unit cube. The child moved by 20 spans x 15 to 25, so the group's
// box becomes -5 to 25.
TEST(NodeTreeTest, GroupBoxesGrowOverChildrenThatAskForIt) {
    SmartPointer<Group> root(CORE_NEW Group());
    SmartPointer<TransformationGroup> group(CORE_NEW TransformationGroup());
    SmartPointer<TransformationGroup> child(CORE_NEW TransformationGroup());
    root->AddChild(group);
    group->AddChild(child);
    child->SetLocalMatrix(Math::Matrix4x4::Translation(20.0f, 0.0f, 0.0f));
    group->Update(0.0f);
    EXPECT_EQ(MinX(group->GetBounds().GetBox()), -5.0f);
    EXPECT_EQ(MaxX(group->GetBounds().GetBox()), 25.0f);
    // The root's box grew over the group in turn.
    EXPECT_EQ(MaxX(root->GetBounds().GetBox()), 25.0f);

    // With the child opted out, a fresh update leaves the group with only its own cube, showing
    // that the box is rebuilt each update rather than kept grown.
    child->boundsToParent = false;
    group->Update(0.0f);
    EXPECT_EQ(MinX(group->GetBounds().GetBox()), -5.0f);
    EXPECT_EQ(MaxX(group->GetBounds().GetBox()), 5.0f);
}

// With no parent there is nothing to compose, so the directly set matrix stays.
TEST(NodeTreeTest, PlainNodeWithoutParentKeepsItsMatrix) {
    SmartPointer<Node> node(CORE_NEW Node());
    node->worldMatrix = Math::Matrix4x4::Translation(1.0f, 1.0f, 1.0f);
    node->Update(0.1f);
    EXPECT_EQ(node->worldMatrix, Math::Matrix4x4::Translation(1.0f, 1.0f, 1.0f));
}

// ------------------------------------------------------------ bounding volumes

TEST(BoundingVolumeTest, NewVolumeIsTheTenUnitCubeWithItsDebugMesh) {
    // The cube's corners sit at plus or minus 5 on every axis, corner 0 all positive and corner 6
    // all negative.
    Engine::BoundingVolume volume;
    const auto& box = volume.GetBox();
    for (const auto& c : box.corners) {
        EXPECT_EQ(std::fabs(c.x), 5.0f);
        EXPECT_EQ(std::fabs(c.y), 5.0f);
        EXPECT_EQ(std::fabs(c.z), 5.0f);
    }
    EXPECT_EQ(box.corners[0], Math::Vector3D(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(box.corners[6], Math::Vector3D(-5.0f, -5.0f, -5.0f));
    SmartPointer<Engine::Mesh> mesh = volume.GetMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetPositions().size(), 8u);
    EXPECT_EQ(mesh->GetColors().size(), 8u);
    // 36 indices make twelve triangles over the eight corners, drawn as one transparent part
    // covering indices 0 to 35 inclusive.
    EXPECT_EQ(mesh->GetIndices().size(), 36u);
    ASSERT_EQ(mesh->GetPartCount(), 1);
    EXPECT_EQ(mesh->GetPart(0)->firstIndex, 0);
    EXPECT_EQ(mesh->GetPart(0)->lastIndex, 35);
    EXPECT_TRUE(mesh->GetPart(0)->transparent);
    EXPECT_EQ(mesh->GetColors()[0].a, 0.5f);
}

TEST(BoundingVolumeTest, MergedPlanesAreThoseOfTheMergedBoxThroughMovesAndResets) {
    // The world planes are rebuilt only when a merge changes the box: after
    // every step they must equal the planes a fresh merge computes, whether
    // the box grew, stayed or was moved by Transform or replaced by Set.
    auto planesOf = [](const Math::BoundingVolume& box) {
        Math::BoundingVolume fresh = box;
        fresh.BuildFacePlanes();
        return fresh;
    };
    auto expectPlanes = [&](const Engine::BoundingVolume& v, const char* step) {
        const Math::BoundingVolume expected = planesOf(v.GetBox());
        for (int i = 0; i < 6; ++i) {
            // Compared with memcmp, so the planes must match bit for bit, signs of zero included.
            EXPECT_EQ(std::memcmp(&v.GetBox().planes[i], &expected.planes[i], sizeof(Math::FrustumPlane)), 0)
                << step << ", plane " << i;
        }
    };
    Engine::BoundingVolume parent;
    Engine::BoundingVolume child;
    child.Transform(Math::Matrix4x4::Translation(20.0f, 0.0f, 0.0f));
    parent.Merge(child);
    expectPlanes(parent, "grown");
    parent.Merge(child);
    expectPlanes(parent, "merged again, same box");
    // Back to the local cube, then a merge ends on the earlier box again.
    parent.Transform(Math::Matrix4x4());
    parent.Merge(child);
    expectPlanes(parent, "moved back and merged");
    child.Transform(Math::Matrix4x4::Translation(0.0f, 2.0f, 0.0f));
    parent.Transform(Math::Matrix4x4());
    parent.Merge(child);
    expectPlanes(parent, "merged with a box inside");
    // Set replaces the planes with the given box's: here the same corners
    // with zero planes, so a merge ending on that box must build them again.
    const Engine::BoundingVolume copy = parent;
    Math::BoundingVolume sameCornersNoPlanes = parent.GetBox();
    for (Math::FrustumPlane& plane : sameCornersNoPlanes.planes) plane = Math::FrustumPlane();
    parent.Set(sameCornersNoPlanes);
    parent.Merge(child);
    expectPlanes(parent, "after Set");
    expectPlanes(copy, "copy");
}

TEST(BoundingVolumeTest, DebugColoursTakeSuccessiveRandomValues) {
    // Reseeding with the same value replays the same draws, so the expected array holds the values
    // the two volumes consumed.
    Core::SeedRandom(1);
    Engine::BoundingVolume first;
    Engine::BoundingVolume second;
    Core::SeedRandom(1);
    int32_t expected[6];
    for (int32_t& v : expected) v = Core::Rand();
    const Math::Color a = first.GetMesh()->GetColors()[0];
    const Math::Color b = second.GetMesh()->GetColors()[0];
    // The first volume's colour uses draws 0 to 2 and the second's starts at draw 3, so each
    // volume's construction takes exactly three draws, each divided by 32767.
    EXPECT_EQ(a.r, static_cast<float>(expected[0]) / 32767.0f);
    EXPECT_EQ(a.g, static_cast<float>(expected[1]) / 32767.0f);
    EXPECT_EQ(a.b, static_cast<float>(expected[2]) / 32767.0f);
    EXPECT_EQ(b.r, static_cast<float>(expected[3]) / 32767.0f);
    EXPECT_EQ(b.b, static_cast<float>(expected[5]) / 32767.0f);
}

TEST(BoundingVolumeTest, TransformMovesWorldCornersOnly) {
    Engine::BoundingVolume volume;
    const Math::Vector3D centre = volume.GetBox().centre;
    // Moving by 10 shifts the world box to 5 to 15, while the local box stays at -5 to 5.
    volume.Transform(Math::Matrix4x4::Translation(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(MinX(volume.GetBox()), 5.0f);
    EXPECT_EQ(MaxX(volume.GetBox()), 15.0f);
    EXPECT_EQ(MinX(volume.GetLocalBox()), -5.0f);
    EXPECT_EQ(volume.GetBox().centre, centre);
    // Transform applies to the local box rather than to the last world box, so the identity brings
    // it back to the cube.
    volume.Transform(Math::Matrix4x4());
    EXPECT_EQ(MaxX(volume.GetBox()), 5.0f);

    // The debug mesh follows only when refreshed.
    volume.Transform(Math::Matrix4x4::Translation(10.0f, 0.0f, 0.0f));
    // Until RefreshMesh runs, the debug mesh's first position reads zero; afterwards it is corner
    // (5, 5, 5) moved by 10.
    EXPECT_EQ(volume.GetMesh()->GetPositions()[0], Math::Vector3D(0.0f, 0.0f, 0.0f));
    volume.RefreshMesh();
    EXPECT_EQ(volume.GetMesh()->GetPositions()[0], Math::Vector3D(15.0f, 5.0f, 5.0f));
}

TEST(BoundingVolumeTest, TransformBySameMatrixStillUndoesMergesAndFollowsNewBoxes) {
    // A repeated matrix may reuse the corners only while nothing else moved
    // them: after a merge, Set or a new debug box, the same matrix must give
    // the local box through it again.
    const Math::Matrix4x4 move = Math::Matrix4x4::Translation(10.0f, 0.0f, 0.0f);
    // Far's box spans 95 to 105, so merging it stretches a volume well past 15.
    Engine::BoundingVolume far;
    far.Transform(Math::Matrix4x4::Translation(100.0f, 0.0f, 0.0f));
    // A cube twice as wide in x: -10 to 10.
    Math::BoundingVolume wide = Engine::BoundingVolume().GetBox();
    for (auto& c : wide.corners) c.x *= 2.0f;
    struct Step {
        const char* what;
        std::function<void(Engine::BoundingVolume&)> between;
        float minX, maxX;  // after Transform(move)
    } steps[] = {
        {"nothing between", [](Engine::BoundingVolume&) {}, 5.0f, 15.0f},
        {"a merge between", [&](Engine::BoundingVolume& v) { v.Merge(far); }, 5.0f, 15.0f},
        {"Set between", [&](Engine::BoundingVolume& v) { v.Set(wide); }, 0.0f, 20.0f},
        {"a new debug box between", [](Engine::BoundingVolume& v) { v.BuildMesh(1, 1, 1, 1); }, 5.0f, 15.0f},
    };
    Engine::BoundingVolume volume;
    for (const Step& step : steps) {
        volume.Transform(move);
        step.between(volume);
        volume.Transform(move);
        EXPECT_EQ(MinX(volume.GetBox()), step.minX) << step.what;
        EXPECT_EQ(MaxX(volume.GetBox()), step.maxX) << step.what;
        // A copy carries on from the same corners.
        Engine::BoundingVolume copy = volume;
        copy.Merge(far);
        copy.Transform(move);
        EXPECT_EQ(MaxX(copy.GetBox()), step.maxX) << step.what << ", copy";
    }
}

// Merging -5..5 with 20..30 gives -5..30, and the centre is recomputed as (-5 + 30) / 2 = 12.5.
TEST(BoundingVolumeTest, MergeEnclosesBothWorldBoxes) {
    Engine::BoundingVolume a;
    Engine::BoundingVolume b;
    b.Transform(Math::Matrix4x4::Translation(25.0f, 0.0f, 0.0f));
    a.Merge(b);
    EXPECT_EQ(MinX(a.GetBox()), -5.0f);
    EXPECT_EQ(MaxX(a.GetBox()), 30.0f);
    EXPECT_EQ(a.GetBox().centre.x, 12.5f);
}

// The copy gets a separate mesh, but its colours are copied rather than drawn again from the
// random source.
TEST(BoundingVolumeTest, CopyOwnsItsOwnDebugMesh) {
    Engine::BoundingVolume a;
    Engine::BoundingVolume b(a);
    EXPECT_NE(a.GetMesh().Get(), b.GetMesh().Get());
    EXPECT_EQ(a.GetMesh()->GetColors()[3], b.GetMesh()->GetColors()[3]);
}

// ------------------------------------------------------------ camera matrices

TEST(CameraNodeTest, UpdateFollowsTheParentAndCopiesShareTheEffect) {
    // A camera with a 45-degree field of view, near plane 0.1 and far plane 10000.
    SmartPointer<TransformationGroup> holder(CORE_NEW TransformationGroup());
    SmartPointer<Engine::Camera> camera(CORE_NEW Engine::Camera(45.0f, 0.1f, 10000.0f));
    // Until its first update the camera's box spans 10 on each side.
    EXPECT_EQ(MaxX(camera->GetBounds().GetBox()), 10.0f);
    // The local box spans 1 on each side, so once moved, the world box's right edge is the
    // position's x plus 1.
    EXPECT_EQ(MaxX(camera->GetBounds().GetLocalBox()), 1.0f);
    holder->AddChild(camera);
    holder->SetLocalMatrix(Math::Matrix4x4::Translation(100.0f, 50.0f, 500.0f));
    holder->Update(0.0f);
    EXPECT_EQ(camera->worldMatrix, Math::Matrix4x4::Translation(100.0f, 50.0f, 500.0f));
    // The holder's translation is 100 in x, so the right edge is 100 + 1 = 101.
    EXPECT_EQ(MaxX(camera->GetBounds().GetBox()), 101.0f);
    EXPECT_EQ(camera->GetNodeType(), 1);
    // The camera reports node type 1 but the plain node's class name.
    EXPECT_STREQ(camera->GetClassName(), "Engine::Node");

    SmartPointer<Engine::Camera> copy(static_cast<Engine::Camera*>(camera->CreateInstance()));
    // Copies share the effect object but get their own outline mesh.
    EXPECT_EQ(copy->GetEffect().Get(), camera->GetEffect().Get());
    EXPECT_NE(copy->GetOutlineMesh().Get(), camera->GetOutlineMesh().Get());
    EXPECT_EQ(copy->GetFOV(), 45.0f);

    // Frustums of any size leave the camera's own view volume alone.
    const Math::Frustum before = *camera->GetViewVolume();
    Math::Frustum out;
    camera->GetFrustum(out, 640, 480);
    // The frustum's projection uses the given size's aspect, 640 / 480, with the camera's own
    // field of view and near and far planes.
    EXPECT_EQ(out.projection, Math::Matrix4x4::Perspective(45.0f, 640.0f / 480.0f, 0.1f, 10000.0f));
    EXPECT_EQ(camera->GetViewVolume()->projection, before.projection);
}

}  // namespace
