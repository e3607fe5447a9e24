#pragma once
// A named set of a session's players, kept sorted by player id with no id
// twice, and the player who created it (none for "All_Players", which holds
// every player of the session). Group ids come from a process-wide counter,
// so the first group of a run, "All_Players", has id 1.
//
// Players are found and inserted by id in the sorted list; whoever changes
// the id of a member calls Sort before the group is used again.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Brimwork_KivPlayer.h"

namespace Brimwork {

class KivGroup : public Core::Object {
public:
    // Draws the group id.
    KivGroup(const Core::String& name, KivPlayer* owner);
    ~KivGroup() override;

    int32_t PushToLua(lua_State* state) override;
    const char* GetClassName() const override { return "KivGroup"; }
    // The number of players.
    int32_t GetSize() const override { return static_cast<int32_t>(m_players.size()); }

    // False for none or an id already in the group.
    bool AddPlayer(KivPlayer* player);
    // The first player with the id (or exact name); false when none.
    bool RemovePlayer(int32_t id);
    bool RemovePlayer(const Core::String& name);
    void RemoveAllPlayers() { m_players.clear(); }
    // Re-sorts after a member's id changed.
    void Sort();

    KivPlayer* FindPlayerById(int32_t id) const;
    KivPlayer* FindPlayerByName(const Core::String& name) const;
    // Port and IPv4 address.
    KivPlayer* FindPlayerByAddress(const Network::Address& address) const;
    bool HasPlayerId(const KivPlayer* player) const;
    // A copy in id order, to walk while the group changes.
    std::vector<KivPlayer*> GetPlayers() const;

    void SetOwner(KivPlayer* owner) { m_owner = owner; }
    KivPlayer* GetOwner() const { return m_owner.Get(); }
    const Core::String& GetName() const { return m_name; }
    int32_t GetGroupId() const { return m_groupId; }
    void SetGroupId(int32_t id) { m_groupId = id; }

    // Script bindings.
    int32_t GetName(lua_State* state);
    int32_t GetID(lua_State* state);
    int32_t GetOwner(lua_State* state);
    int32_t AddPlayer(lua_State* state);
    int32_t RemovePlayer(lua_State* state);
    int32_t QueryPlayer(lua_State* state);
    int32_t GetSize(lua_State* state);

private:
    Core::String m_name;
    int32_t m_groupId;
    using PlayerList = std::vector<Core::SmartPointer<KivPlayer>>;

    // The first player whose id is not below id.
    PlayerList::const_iterator LowerBound(int32_t id) const;

    Core::SmartPointer<KivPlayer> m_owner;
    PlayerList m_players;
};

}  // namespace Brimwork
