#pragma once
// The script tables of the game-object kinds repeat the game object's rows
// with a few per-kind differences, then add the two network-data rows and
// their own rows (a private header: it brings in Lua).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "framework/Brimwork_GameObject.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

constexpr int32_t GAME_OBJECT_SCRIPT_ROWS = 111;

// The "GameObject" table, ended by a row without a name. Constant data, so
// the kinds' tables can be built from it while the program's statics are
// made.
const Script::MethodRow<GameObject>* GetGameObjectMethodRows();

// Where a kind's table keeps the "AddManagedObject" row.
enum ManagedObjectRowPlace : int32_t {
    MANAGED_ROW_IN_PLACE = 0,             // second, as in the game object's table
    MANAGED_ROW_AFTER_RUN_SCRIPT = 1,     // behind the last game-object row
    MANAGED_ROW_BEFORE_SET_SCRIPT = 2,    // in front of "SetScript"
    MANAGED_ROW_AFTER_NETWORK_DATA = 3,   // behind the two network-data rows
};

// How one kind's table differs from the game object's: the game-object rows
// it leaves out, and where it keeps "AddManagedObject".
struct KindTableLayout {
    std::span<const std::string_view> without;
    ManagedObjectRowPlace managedObjectRow;
};

// The sprite leaves out only "ChangeNetworkOwner"; the other kinds also the
// four rows that hand collision records to scripts.
constexpr std::string_view SPRITE_OMITTED_ROWS[] = {"ChangeNetworkOwner"};
constexpr std::string_view KIND_OMITTED_ROWS[] = {"ChangeNetworkOwner", "GetCollidedCircleData",
                                                  "GetCollidedLineSegmentData", "GetCollidedTileMapData",
                                                  "GetCollidedSpriteData"};
constexpr KindTableLayout SPRITE_TABLE_LAYOUT{SPRITE_OMITTED_ROWS, MANAGED_ROW_AFTER_RUN_SCRIPT};
constexpr KindTableLayout TEXT_TABLE_LAYOUT{KIND_OMITTED_ROWS, MANAGED_ROW_IN_PLACE};
constexpr KindTableLayout SOUND_TABLE_LAYOUT{KIND_OMITTED_ROWS, MANAGED_ROW_IN_PLACE};
constexpr KindTableLayout CAMERA_TABLE_LAYOUT{KIND_OMITTED_ROWS, MANAGED_ROW_AFTER_NETWORK_DATA};
constexpr KindTableLayout PARTICLE_SYSTEM_TABLE_LAYOUT{KIND_OMITTED_ROWS, MANAGED_ROW_BEFORE_SET_SCRIPT};

// A kind's whole table: the game object's rows as the layout says, then
// "SaveNetworkData" and "LoadNetworkData", then the kind's own rows (ended by
// a row without a name); ended by a row without a name.
template <class T>
std::vector<Script::MethodRow<T>> ComposeKindRows(const KindTableLayout& layout, const Script::MethodRow<T>* own) {
    auto omitted = [&layout](std::string_view name) {
        for (std::string_view without : layout.without)
            if (without == name) return true;
        return false;
    };
    const Script::MethodRow<GameObject>* base = GetGameObjectMethodRows();
    const Script::MethodRow<T> managed{"AddManagedObject", &GameObject::LuaAddManagedObject};
    std::vector<Script::MethodRow<T>> rows;
    for (const Script::MethodRow<GameObject>* row = base; row->name; ++row) {
        const std::string_view name(row->name);
        if (omitted(name)) continue;
        if (name == managed.name && layout.managedObjectRow != MANAGED_ROW_IN_PLACE) continue;
        if (name == "SetScript" && layout.managedObjectRow == MANAGED_ROW_BEFORE_SET_SCRIPT) rows.push_back(managed);
        rows.push_back({row->name, row->binding});
        if (name == "RunScript" && layout.managedObjectRow == MANAGED_ROW_AFTER_RUN_SCRIPT) rows.push_back(managed);
    }
    rows.push_back({"SaveNetworkData", &GameObject::LuaSaveNetworkData});
    rows.push_back({"LoadNetworkData", &GameObject::LuaLoadNetworkData});
    if (layout.managedObjectRow == MANAGED_ROW_AFTER_NETWORK_DATA) rows.push_back(managed);
    for (const Script::MethodRow<T>* row = own; row && row->name; ++row) rows.push_back(*row);
    rows.push_back({nullptr, nullptr});
    return rows;
}

}  // namespace Brimwork
