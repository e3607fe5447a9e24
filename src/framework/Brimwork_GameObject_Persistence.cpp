#include "core/Core_File.h"
#include "framework/Brimwork_GameObject.h"

namespace Brimwork {

// filled in shortly
void GameObject::Save(Core::File& file) { Core::Object::Save(file); }
void GameObject::Load(Core::File& file) { Core::Object::Load(file); }
Core::File& GameObject::ReadObjectList(Core::File& file, std::vector<GameObject*>& list) {
    return Core::ReadObjectVector(file, list);
}
bool GameObject::SavesManagedObjects() const { return false; }
void GameObject::RestoreScript(Core::File&) {}
bool GameObject::LoadedLinksHold() const { return true; }
void GameObject::UndoLoad(Core::Object&) {}

}  // namespace Brimwork
