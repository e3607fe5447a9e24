/*
 * Reads and writes a game object in its network form: a presence byte, the class name, then the
 * object's own creation block. The stream is attached to the object only while that block is read
 * or written. A read checks the class name against the registry before anything is built, and
 * every refusal leaves the stream failed.
 */
#include "framework/Brimwork_NetworkFile.h"

#include "framework/Brimwork_GameObject.h"

namespace Brimwork {

// A bitwise test of the family flags the class registry reports for the name.
bool NetworkFile::IsNetworkClass(const char* className) {
    return (Core::ClassRegistry::GetInstance().FindFamily(className) & Core::CLASS_FAMILY_NETWORK_OBJECT) != 0;
}

Core::Object* NetworkFile::ReadObject() {
    if (HasFailed()) return nullptr;
    uint8_t presence = 0;
    Core::ReadByte(*this, presence);
    // A 0 byte means no object and leaves the stream unfailed. Any byte other than 0 or 1 fails it
    // below.
    if (HasFailed() || presence == 0) return nullptr;
    Core::String className;
    Core::ReadString(*this, className);
    // The class is checked by name before anything is constructed.
    if (presence != 1 || HasFailed() || !IsNetworkClass(className.c_str())) {
        SetFailed();
        return nullptr;
    }
    auto* object = dynamic_cast<GameObject*>(Core::CreateObjectByName(className.c_str()));
    if (!object) {
        SetFailed();
        return nullptr;
    }
    Core::SmartPointer<GameObject> held(object);
    object->SetNetworkFile(this);
    object->NetworkLoad(*this);
    object->SetNetworkFile(nullptr);
    if (HasFailed()) return nullptr;  // freed with held
    // The caller takes the first reference: hand it back at count 0.
    object->AddReference();
    held.Release();
    HandOver(*object);
    return object;
}

void NetworkFile::WriteNetworkObject(GameObject* object) {
    if (!object) {
        Core::WriteByte(*this, 0);
        return;
    }
    Core::WriteByte(*this, 1);
    Core::WriteString(*this, object->GetClassName());
    object->SetNetworkFile(this);
    object->NetworkSave(*this);
    object->SetNetworkFile(nullptr);
}

}  // namespace Brimwork
