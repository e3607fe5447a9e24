/*
 * Checks the reference-counted object base, its smart pointer and the name-keyed class registry.
 * Counted adds to a shared destruction tally, so a test can see exactly when a release destroys an
 * object. Its child field lets one object be the only holder of another. Two registrars claim one
 * name with different creators, which shows which registration a lookup reaches.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Core_Object.h"

namespace {

// Each test that reads this resets it first, because every Counted destroyed anywhere in the
// program adds to it.
int g_destroyed = 0;

class Counted : public Core::Object {
    CORE_DECLARE_OBJECT(Counted)
public:
    ~Counted() override { ++g_destroyed; }
    Core::SmartPointer<Core::Object> child;
};
CORE_IMPLEMENT_OBJECT(Counted, "Test::Counted")

Core::Object* FirstCreator() { return new Counted(); }
// Returns null, so if this later registration replaced the first one, creating "Test::Twice" would
// give nothing back.
Core::Object* SecondCreator() { return nullptr; }
Core::ClassRegistrar g_first("Test::Twice", &FirstCreator);
Core::ClassRegistrar g_second("Test::Twice", &SecondCreator);

}  // namespace

TEST(Object, CopyStartsWithCountZero) {
    Counted a;
    a.AddReference();
    a.AddReference();
    a.AddReference();
    // The count belongs to the instance and not to its contents: a copy or a copy-assignment
    // starts at zero and leaves the source's three references untouched.
    Counted b(a);
    EXPECT_EQ(b.GetReferenceCount(), 0);
    Counted c;
    c = a;
    EXPECT_EQ(c.GetReferenceCount(), 0);
    EXPECT_EQ(a.GetReferenceCount(), 3);
}

TEST(SmartPointer, ReleaseDestroysAtZeroOnly) {
    g_destroyed = 0;
    auto* object = new Counted();
    Core::SmartPointer<Counted> first(object);
    {
        Core::SmartPointer<Counted> second(first);
        EXPECT_EQ(object->GetReferenceCount(), 2);
    }
    EXPECT_EQ(object->GetReferenceCount(), 1);
    EXPECT_EQ(g_destroyed, 0);
    // Dropping the last holder destroys the object; the earlier release of second only lowered the
    // count from 2 to 1.
    first = nullptr;
    EXPECT_EQ(g_destroyed, 1);
}

TEST(SmartPointer, SelfAndSameObjectAssignmentKeepCounts) {
    auto* object = new Counted();
    Core::SmartPointer<Counted> a(object), b(object);
    const Core::SmartPointer<Counted>& self = a;  // through a reference, as aliasing code does it
    a = self;
    a = b;
    EXPECT_EQ(object->GetReferenceCount(), 2);
}

TEST(SmartPointer, AssignAddsBeforeReleasing) {
    // The old object is the only holder of the new one: adding first keeps it alive.
    g_destroyed = 0;
    auto* outer = new Counted();
    auto* inner = new Counted();
    outer->child = inner;
    Core::SmartPointer<Core::Object> p(outer);
    // p is outer's only holder, and outer is inner's only holder. Releasing outer first would
    // destroy inner before p could take it, so inner's count of 1 afterwards shows the new
    // reference was added before the old one was released.
    p = outer->child;
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(inner->GetReferenceCount(), 1);
    EXPECT_EQ(p.Get(), inner);
}

TEST(ClassRegistry, CreatesByNameAndNeverInsertsUnknownNames) {
    Core::ObjectPointer plain(Core::CreateObjectByName("Object"));
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->GetClassName(), "Object");
    EXPECT_EQ(plain->GetReferenceCount(), 1);

    Core::ObjectPointer counted(Core::CreateObjectByName("Test::Counted"));
    ASSERT_TRUE(counted);
    EXPECT_STREQ(counted->GetClassName(), "Test::Counted");
    EXPECT_EQ(counted->GetSize(), static_cast<int32_t>(sizeof(Counted)));
    Core::ObjectPointer copy(counted->CreateInstance());
    EXPECT_STREQ(copy->GetClassName(), "Test::Counted");

    const size_t before = Core::ClassRegistry::GetInstance().GetCount();
    // A failed lookup must not leave an empty entry behind, which the unchanged count confirms.
    EXPECT_EQ(Core::CreateObjectByName("NoSuchClass"), nullptr);
    EXPECT_EQ(Core::CreateObjectByName(""), nullptr);
    EXPECT_EQ(Core::ClassRegistry::GetInstance().GetCount(), before);
}

TEST(ClassRegistry, FirstRegistrationWins) {
    Core::ObjectPointer object(Core::CreateObjectByName("Test::Twice"));
    EXPECT_TRUE(object);
}

TEST(ClassRegistry, ListsNamesInOrder) {
    const Core::ClassRegistry& registry = Core::ClassRegistry::GetInstance();
    const size_t count = registry.GetCount();
    ASSERT_GE(count, 2u);
    bool sawObject = false;
    for (size_t i = 0; i < count; ++i) {
        ASSERT_NE(registry.GetName(i), nullptr);
        if (i > 0) {
            EXPECT_TRUE(Core::ClassRegistry::CompareNames(registry.GetName(i - 1), registry.GetName(i)));
        }
        sawObject = sawObject || std::string(registry.GetName(i)) == "Object";
    }
    EXPECT_TRUE(sawObject);
    // An index at or past the count gives null instead of reading outside the list.
    EXPECT_EQ(registry.GetName(count), nullptr);
}

TEST(ClassRegistry, NamesCompareAsCStrings) {
    using R = Core::ClassRegistry;
    EXPECT_TRUE(R::CompareNames("Agent", "agentInfo"));
    EXPECT_TRUE(R::CompareNames("Engine::Sprite", "Engine::SpriteAnimation"));
    EXPECT_FALSE(R::CompareNames("Agent", "Agent"));
    // 0xC3 compares above 'A' only when bytes are read as unsigned; as a signed char it would be
    // negative and sort first.
    EXPECT_TRUE(R::CompareNames("A", "\xC3"));  // unsigned bytes
}
