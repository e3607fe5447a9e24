#pragma once
// The root of the engine's shared objects: a virtual table with a fixed order
// of operations, an intrusive reference count, and creation by class name.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/Core_MemoryPool.h"

struct lua_State;
class LuaScript;

namespace Core {

class File;

// The empty root of every engine class. Classes derived from it open their
// virtual tables with GetScriptEngine and PushToLua, in that order.
class Base {};

class Object : public Base {
public:
    Object() : m_referenceCount(0) { s_liveCount.fetch_add(1, std::memory_order_relaxed); }
    Object(const Object&) : Base(), m_referenceCount(0) { s_liveCount.fetch_add(1, std::memory_order_relaxed); }
    Object& operator=(const Object&) { return *this; }  // the count stays with the object

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);
    virtual ~Object() { s_liveCount.fetch_sub(1, std::memory_order_relaxed); }
    virtual Object* CreateInstance();
    virtual void Save(File& file);
    virtual void Load(File& file);
    virtual const char* GetClassName() const { return "Object"; }
    virtual int32_t GetSize() const { return static_cast<int32_t>(sizeof(Object)); }

    static Object* Create();

    void AddReference() { ++m_referenceCount; }
    // Drops one reference; the release that reaches 0 destroys the object.
    void ReleaseReference() {
        if (--m_referenceCount == 0) delete this;
    }
    int32_t GetReferenceCount() const { return m_referenceCount; }

    // How many objects exist in the process.
    static int32_t GetLiveCount() { return s_liveCount.load(std::memory_order_relaxed); }

    // Objects come from the memory pool at the exact size of their class,
    // under the memory mutex. The deleting destructor returns the block with
    // the most-derived class's size.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const char* file, int line);
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* block, std::size_t size) noexcept;
    // Runs when a constructor reached through the positioned form throws.
    static void operator delete(void* block, const char* file, int line) noexcept;
    static void operator delete(void*, void*) noexcept {}

private:
    friend class File;
    // Drops one reference without destroying the object at 0: a stream
    // hands an object it held while reading to a caller that takes the
    // first reference.
    void DropReference() { --m_referenceCount; }

    int32_t m_referenceCount;
    static std::atomic<int32_t> s_liveCount;
};

// Answers PushToLua for the classes below the script layer: until the script
// engine installs its pusher, nothing is pushed.
using PushObjectFunction = int32_t (*)(lua_State* state, Object* object, const char* scriptName);
void SetObjectPusher(PushObjectFunction pusher);
int32_t PushObject(lua_State* state, Object* object, const char* scriptName);

// Intrusive reference-counting pointer. Assignment adds a reference to the new
// object before releasing the old one.
template <class T>
class SmartPointer {
public:
    SmartPointer() : m_object(nullptr) {}
    SmartPointer(T* object) : m_object(object) {
        if (m_object) m_object->AddReference();
    }
    SmartPointer(const SmartPointer& other) : SmartPointer(other.m_object) {}
    template <class U>
    SmartPointer(const SmartPointer<U>& other) : SmartPointer(static_cast<T*>(other.Get())) {}
    ~SmartPointer() { Release(); }

    SmartPointer& operator=(const SmartPointer& other) { return Assign(other.m_object); }
    SmartPointer& operator=(T* object) { return Assign(object); }
    template <class U>
    SmartPointer& operator=(const SmartPointer<U>& other) { return Assign(static_cast<T*>(other.Get())); }

    SmartPointer& Assign(T* object) {
        if (object == m_object) return *this;
        if (object) object->AddReference();
        T* old = m_object;
        m_object = object;
        if (old) old->ReleaseReference();
        return *this;
    }

    // Releases the held reference; the field is cleared so a later destruction
    // cannot release twice.
    void Release() {
        T* old = m_object;
        m_object = nullptr;
        if (old) old->ReleaseReference();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const T* object) const { return m_object == object; }

private:
    T* m_object;
};

using ObjectPointer = SmartPointer<Object>;

using CreatorFunction = Object* (*)();

// Families a registered class can belong to, so that a reader of outside
// data (a network message) can refuse a class name before anything of that
// class is constructed.
enum ClassFamily : uint32_t {
    CLASS_FAMILY_NONE = 0,
    // Objects a peer may ask this program to create.
    CLASS_FAMILY_NETWORK_OBJECT = 1,
};

// A class declares its family with a static constexpr CLASS_FAMILY member,
// which its derived classes inherit; others have none.
template <class T>
constexpr uint32_t ClassFamilyOf() {
    if constexpr (requires { T::CLASS_FAMILY; }) {
        return static_cast<uint32_t>(T::CLASS_FAMILY);
    } else {
        return CLASS_FAMILY_NONE;
    }
}

// One static record per registrable class; constructing it enters the class.
struct ClassRegistrar {
    ClassRegistrar(const char* className, CreatorFunction creator, uint32_t family = CLASS_FAMILY_NONE);
    const char* name;
    CreatorFunction creator;
};

class ClassRegistry {
public:
    static ClassRegistry& GetInstance();
    // Unsigned byte-wise C-string order.
    static bool CompareNames(const char* a, const char* b);
    // The creator registered for the name, or null. Looking up never adds a
    // name, so names read from files or peers cannot grow the registry.
    CreatorFunction FindCreator(const char* className) const;
    // The family bits registered for the name; none for an unknown name.
    uint32_t FindFamily(const char* className) const;
    void Register(const char* className, CreatorFunction creator, uint32_t family = CLASS_FAMILY_NONE);
    size_t GetCount() const;
    // The name at index in registry order, or null past the end: lets tools
    // such as the stream fuzzer visit every registered class.
    const char* GetName(size_t index) const;

private:
    ClassRegistry() = default;
};

// A new object of the registered class with count 0, or null for an unknown name.
Object* CreateObjectByName(const char* className);

}  // namespace Core

// Declares the operations every registrable class overrides.
#define CORE_DECLARE_OBJECT(Class)                                   \
public:                                                              \
    static ::Core::Object* Create();                                 \
    ::Core::Object* CreateInstance() override;                       \
    const char* GetClassName() const override;                       \
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Class)); }

// Defines them and enters the class into the registry under Name.
#define CORE_IMPLEMENT_OBJECT(Class, Name)                                        \
    ::Core::Object* Class::Create() { return CORE_NEW Class(); }                  \
    ::Core::Object* Class::CreateInstance() { return CORE_NEW Class(); }          \
    const char* Class::GetClassName() const { return Name; }                      \
    static ::Core::ClassRegistrar s_registrar_##Class(Name, &Class::Create, ::Core::ClassFamilyOf<Class>());

// The same for a class whose CreateInstance is a clone made by its copy
// constructor, while the registry's creator makes a default object.
#define CORE_IMPLEMENT_CLONED_OBJECT(Class, Name)                                 \
    ::Core::Object* Class::Create() { return CORE_NEW Class(); }                  \
    ::Core::Object* Class::CreateInstance() { return CORE_NEW Class(*this); }     \
    const char* Class::GetClassName() const { return Name; }                      \
    static ::Core::ClassRegistrar s_registrar_##Class(Name, &Class::Create, ::Core::ClassFamilyOf<Class>());
