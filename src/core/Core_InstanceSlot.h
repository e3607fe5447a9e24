#pragma once
// The one slot of a process-wide "current" instance (the render queue, the
// scene graph, the application, the keyboard, ...). The object that becomes
// current sets the slot; its destructor clears the slot only when the slot
// still names it, so a newer instance is never forgotten by an older one's
// death. The slot holds no reference: it must not outlive what it names.

namespace Core {

template <class T>
class InstanceSlot {
public:
    static T* Get() { return s_current; }
    static void Set(T* instance) { s_current = instance; }
    // Called by the instance's destructor.
    static void Clear(const T* instance) {
        if (s_current == instance) s_current = nullptr;
    }

private:
    static inline T* s_current = nullptr;
};

}  // namespace Core
