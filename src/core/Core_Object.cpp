/*
 * Implements Object's pool-backed allocation, the hook through which objects reach Lua, and the
 * class registry. Registrars run during static initialization and call Register, which fills a map
 * that Entries creates on first use. The map's storage comes straight from malloc, and its keys
 * are compared by string content. FindCreator, FindFamily and CreateObjectByName only read that
 * map, so looking a name up never adds an entry.
 */
#include "core/Core_Object.h"

#include "core/Core_CoreSystem.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>

namespace Core {

namespace {

// Orders keys by their characters, not their addresses, so equal names stored at different
// addresses find the same entry.
struct NameLess {
    bool operator()(const char* a, const char* b) const { return ClassRegistry::CompareNames(a, b); }
};

// The registry's storage comes from the C heap directly, never through the
// engine's allocation operators: it is filled before the core starts.
template <class T>
struct HeapAllocator {
    using value_type = T;
    HeapAllocator() = default;
    template <class U>
    HeapAllocator(const HeapAllocator<U>&) {}
    // Throws the engine's bad allocation instead of returning null, as standard containers expect
    // of an allocator.
    T* allocate(size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (!p) ThrowBadAllocation();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const HeapAllocator<U>&) const { return true; }
};

struct Record {
    const char* name;
    CreatorFunction creator;
    uint32_t family;
};

using Map = std::map<const char*, Record, NameLess, HeapAllocator<std::pair<const char* const, Record>>>;

Map& Entries() {
    static Map entries;  // constructed on first use, before any registrar needs it
    return entries;
}

PushObjectFunction g_pusher = nullptr;

}  // namespace

std::atomic<int32_t> Object::s_liveCount{0};

// Goes through whatever pusher SetObjectPusher installed, under the script name "Object"; with
// none installed it pushes nothing and returns 0.
int32_t Object::PushToLua(lua_State* state) { return PushObject(state, this, "Object"); }
Object* Object::CreateInstance() { return new ("Core_Object", 19) Object(); }
void Object::Save(File&) {}
void Object::Load(File&) {}
Object* Object::Create() { return new ("Core_Object", 13) Object(); }

// The memory lock covers only the pool call; the throw on a null block happens after the lock is
// released.
void* Object::operator new(std::size_t size) {
    void* block;
    {
        MemoryLock lock;
        block = MemoryPool::GetInstance().Allocate(size);
    }
    if (!block) ThrowBadAllocation();
    return block;
}

// The source position is dropped; the block comes from the same pool path as the plain form.
void* Object::operator new(std::size_t size, const char*, int) { return Object::operator new(size); }

// The size passed here comes from the deleting destructor, so it is the most-derived class's size,
// the same size Allocate was given.
void Object::operator delete(void* block, std::size_t size) noexcept {
    MemoryLock lock;
    MemoryPool::GetInstance().Free(block, size);
}

void Object::operator delete(void* block, const char*, int) noexcept {
    // No size reaches this form; the pool finds the block's class so a failed
    // construction does not leak its block.
    MemoryLock lock;
    MemoryPool::GetInstance().FreeUnknownSize(block);
}

void SetObjectPusher(PushObjectFunction pusher) { g_pusher = pusher; }

int32_t PushObject(lua_State* state, Object* object, const char* scriptName) {
    if (!g_pusher) return 0;
    return g_pusher(state, object, scriptName);
}

ClassRegistrar::ClassRegistrar(const char* className, CreatorFunction creatorFunction, uint32_t family)
    : name(className), creator(creatorFunction) {
    ClassRegistry::GetInstance().Register(className, creatorFunction, family);
}

ClassRegistry& ClassRegistry::GetInstance() {
    static ClassRegistry registry;
    // Touching Entries here means the map exists as soon as the registry is first reached, even
    // before any lookup.
    Entries();
    return registry;
}

bool ClassRegistry::CompareNames(const char* a, const char* b) {
    return std::strcmp(a, b) < 0;  // strcmp compares as unsigned char
}

CreatorFunction ClassRegistry::FindCreator(const char* className) const {
    if (!className) return nullptr;
    const Map& entries = Entries();
    auto it = entries.find(className);
    return it == entries.end() ? nullptr : it->second.creator;
}

uint32_t ClassRegistry::FindFamily(const char* className) const {
    if (!className) return CLASS_FAMILY_NONE;
    const Map& entries = Entries();
    auto it = entries.find(className);
    return it == entries.end() ? CLASS_FAMILY_NONE : it->second.family;
}

void ClassRegistry::Register(const char* className, CreatorFunction creator, uint32_t family) {
    // The map keeps the caller's pointer, not a copy of the text, so a registered name must stay
    // valid for as long as the registry is used.
    Entries().emplace(className, Record{className, creator, family});  // a second registration keeps the first
}

size_t ClassRegistry::GetCount() const { return Entries().size(); }

// Walks from the first entry, so each call costs time linear in index; indices follow CompareNames
// order, not registration order.
const char* ClassRegistry::GetName(size_t index) const {
    const Map& entries = Entries();
    if (index >= entries.size()) return nullptr;
    auto it = entries.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return it->first;
}

Object* CreateObjectByName(const char* className) {
    CreatorFunction creator = ClassRegistry::GetInstance().FindCreator(className);
    // The new object starts with count 0; the caller must take the first reference, for example
    // through a SmartPointer.
    return creator ? creator() : nullptr;
}

static ClassRegistrar s_objectRegistrar("Object", &Object::Create);

}  // namespace Core
