/*
 * Saves and loads only the kind; the owner pointer is never written and is cleared on load.
 */
#include "collision/Collision_MainCollisionObject.h"

#include "core/Core_File.h"

namespace Collision2D {

void MainCollisionObject::Save(Core::File& file) const { Core::WriteInt32(file, kind); }

void MainCollisionObject::Load(Core::File& file) {
    Core::ReadInt32(file, kind);
    owner = nullptr;
}

}  // namespace Collision2D
