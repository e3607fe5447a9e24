#pragma once
// What a game supplies to build its levels: the framework never builds a
// level itself, it asks the factory for the number of levels, for the level
// of an index and for the index of a level name.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Brimwork {

class Level;

class LevelFactory : public Core::Object {
public:
    // Every index below it is valid; asked often, so cheap and constant.
    virtual uint32_t GetLevelCount() = 0;
    // The complete level of an index below the count: collision assets,
    // layers, cameras, viewports and objects added to their layers. The
    // caller takes the first reference and calls the level's OnStart.
    virtual Level* CreateLevel(uint32_t index) = 0;
    // A hook a factory may call on itself when a level is built.
    virtual void OnLevelBuilt(int32_t value) { (void)value; }
    // Forgets the objects of the old level kept outside it.
    virtual void ResetPrototypes() {}
    // True and the index when a level has exactly that name.
    virtual bool GetLevelIndex(const Core::String& name, uint32_t& index) {
        (void)name;
        (void)index;
        return false;
    }
};

}  // namespace Brimwork
