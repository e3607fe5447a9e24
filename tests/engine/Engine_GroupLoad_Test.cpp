// Loading group trees from streams that repeat a node, contain a cycle or
// are cut short: the load fails and frees every node it made.

#include <gtest/gtest.h>

#include "core/Core_File.h"
#include "core/Core_String.h"
#include "engine/Engine_Group.h"
#include "engine/Engine_Node.h"

namespace {

using Core::SmartPointer;
using Engine::Group;
using Engine::Node;

SmartPointer<Group> NewGroup(const char* name) {
    SmartPointer<Group> group(static_cast<Group*>(Group::Create()));
    group->SetName(name);
    return group;
}

// Saves the first object's reference, then reads it back from the bytes.
SmartPointer<Node> SaveAndLoad(Node* first, bool& failed) {
    Core::MemoryFile out;
    out.WriteObject(first);
    Core::MemoryFile in(out.GetBuffer().GetData(), out.GetBuffer().GetSize());
    SmartPointer<Node> loaded(dynamic_cast<Node*>(in.ReadObject()));
    failed = in.HasFailed();
    return loaded;
}

TEST(GroupLoadTest, StreamsThatAreNotTreesFailAndLeaveAWalkableTree) {
    struct Case {
        const char* what;
        void (*build)(Group& a, Group& b, Group& c);
    };
    const Case cases[] = {
        {"a group listing itself", [](Group& a, Group&, Group&) { a.AddChild(SmartPointer<Node>(&a)); }},
        {"two groups listing each other",
         [](Group& a, Group& b, Group&) {
             a.AddChild(SmartPointer<Node>(&b));
             b.AddChild(SmartPointer<Node>(&a));
         }},
        {"a longer cycle",
         [](Group& a, Group& b, Group& c) {
             a.AddChild(SmartPointer<Node>(&b));
             b.AddChild(SmartPointer<Node>(&c));
             c.AddChild(SmartPointer<Node>(&a));
         }},
        {"one node under two groups",
         [](Group& a, Group& b, Group& c) {
             a.AddChild(SmartPointer<Node>(&b));
             a.AddChild(SmartPointer<Node>(&c));
             SmartPointer<Node> shared(static_cast<Node*>(Node::Create()));
             b.AddChild(shared);
             c.AddChild(shared);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const int32_t live = Core::Object::GetLiveCount();
        SmartPointer<Group> a = NewGroup("a"), b = NewGroup("b"), c = NewGroup("c");
        test.build(*a, *b, *c);
        bool failed = false;
        SmartPointer<Node> loaded = SaveAndLoad(a.Get(), failed);
        // Break the cycles built in memory so the originals can be freed.
        a->RemoveAllChildren();
        b->RemoveAllChildren();
        c->RemoveAllChildren();
        a.Release();
        b.Release();
        c.Release();

        EXPECT_TRUE(failed);
        // A cycle never forms in what was read, so all of it could be freed.
        EXPECT_FALSE(loaded);
        EXPECT_EQ(Core::Object::GetLiveCount(), live);
    }
}

TEST(GroupLoadTest, ChildSavedBeforeItsParentStillLoads) {
    // Saving a child first writes its parent (and the parent's child list,
    // which names the child still being loaded): a tree, not a cycle.
    SmartPointer<Group> root = NewGroup("root");
    SmartPointer<Group> child = NewGroup("child");
    root->AddChild(SmartPointer<Node>(child.Get()));
    bool failed = true;
    SmartPointer<Node> loaded = SaveAndLoad(child.Get(), failed);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded->parent, nullptr);
    auto* loadedRoot = dynamic_cast<Group*>(loaded->parent);
    ASSERT_NE(loadedRoot, nullptr);
    EXPECT_EQ(loadedRoot->FindByName("child").Get(), loaded.Get());
    root->RemoveAllChildren();
    // The loaded root is reached only through the child's plain parent: the
    // test frees it.
    SmartPointer<Node> release(loadedRoot);
    loadedRoot->RemoveAllChildren();
}

TEST(GroupLoadTest, StreamsCutShortAnywhereFreeEveryNodeTheyMade) {
    // A tree saved from its root, and from a child, so that the parent is
    // first met through the child's plain parent reference.
    SmartPointer<Group> root = NewGroup("root");
    SmartPointer<Group> child = NewGroup("child");
    SmartPointer<Node> leaf(static_cast<Node*>(Node::Create()));
    leaf->SetName("leaf");
    root->AddChild(SmartPointer<Node>(child.Get()));
    child->AddChild(leaf);
    root->AddChild(SmartPointer<Node>(static_cast<Node*>(Node::Create())));
    for (Node* first : {static_cast<Node*>(root.Get()), static_cast<Node*>(child.Get())}) {
        SCOPED_TRACE(first->GetName().c_str());
        Core::MemoryFile out;
        out.WriteObject(first);
        const Core::MemoryBuffer& whole = out.GetBuffer();
        for (int32_t size = 0; size < whole.GetSize(); ++size) {
            const int32_t live = Core::Object::GetLiveCount();
            Core::MemoryFile in(whole.GetData(), size);
            SmartPointer<Node> loaded(dynamic_cast<Node*>(in.ReadObject()));
            ASSERT_TRUE(in.HasFailed()) << size;
            EXPECT_FALSE(loaded) << size;
            EXPECT_EQ(Core::Object::GetLiveCount(), live) << "cut at " << size << " of " << whole.GetSize();
        }
    }
    root->RemoveAllChildren();
    child->RemoveAllChildren();
}

}  // namespace
