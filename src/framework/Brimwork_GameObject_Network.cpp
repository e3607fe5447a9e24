// The game object's network state: the creation and sync blocks, the
// identity and its owner, the owner's input devices, and the script rows that
// add a script's own values to the message in progress.

#include <lua.hpp>

#include <cstring>
#include <string_view>

#include "app/Engine_RenderingApplication.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameEngines.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_NetObjects.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_KivPlayer.h"
#include "pal/PAL_FileSystem.h"
#include "physics/Physics_PhysicsEngine.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"

namespace Brimwork {

namespace {

// Returns null when no game instance exists, so every caller here must also handle a missing
// network.
KivNet* NetworkOfGame() {
    Game* game = Game::GetInstance();
    return game ? game->GetNetworkEngine() : nullptr;
}

// The game's replicated objects are indexed by identity: a listed object
// whose identity changes must be found by its new one.
void TellIdentityChanged(GameObject& object) {
    Game* game = Game::GetInstance();
    // Reindexing is skipped when there is no game or no replicated-object list; the identity
    // itself has already been changed by the caller.
    if (NetObjects* objects = game ? game->GetNetObjects() : nullptr) objects->Reindex(&object);
}

// A name read from a message goes through SetName, so the layer's name
// index follows; an empty one leaves the name as it was.
void ReadName(Core::File& file, GameObject& object) {
    Core::String name = object.GetName();
    // The read writes over the current name, so a failed read still leaves a usable value, but
    // SetName runs only when the file has not failed.
    Core::ReadString(file, name);
    if (!file.HasFailed()) object.SetName(name);
}

}  // namespace

// ------------------------------------------------------------ the blocks

// The head both blocks share: name, position, centre, angle, scale and the
// visible flag.
void GameObject::WritePlacement(Core::File& file) const {
    // The reading side of each block reads these seven values in this order, so a change here must
    // be matched in NetworkLoad and NetworkSyncReceive.
    Core::WriteString(file, m_name);
    Math::WriteVector2D(file, m_position);
    Math::WriteVector2D(file, m_center);
    Core::WriteFloat(file, m_rotationAngle);
    Core::WriteFloat(file, m_scaleX);
    Core::WriteFloat(file, m_scaleY);
    Core::WriteByte(file, GetVisible() ? 1 : 0);
}

// The creation block: the shared head, then life, age, depth, colour, two zero words, the optional
// identity, and the script state; NetworkLoad reads it back field for field.
void GameObject::NetworkSave(Core::File& file) {
    WritePlacement(file);
    Core::WriteFloat(file, m_lifeTime);
    Core::WriteFloat(file, m_age);
    Core::WriteFloat(file, m_zOrder);
    Math::WriteColor(file, m_modulationColor);
    // The reader reads these two zero words and discards them, so they only hold the block's
    // layout.
    Core::WriteInt32(file, 0);
    Core::WriteInt32(file, 0);
    // A flag byte of 1 means owner and number follow; the reader treats any value other than 0 or
    // 1 as a failed message.
    Core::WriteByte(file, m_networkId ? 1 : 0);
    if (m_networkId) {
        Core::WriteInt32(file, m_networkId->GetOwnerId());
        Core::WriteInt32(file, m_networkId->GetNumber());
    }
    Core::WriteBool(file, m_scriptEnabled);
    Core::WriteString(file, m_scriptName);
    Core::WriteBool(file, m_cloneWithScript);
    Core::WriteBool(file, m_scriptAttached);
    // The hook runs last, so anything a script writes lands behind every fixed field, where
    // NetworkLoad's hook reads it back.
    if (m_scriptEnabled && m_scriptAttached && IsScriptRunning()) CallScriptHook("NetworkSave");
}

void GameObject::NetworkLoad(Core::File& file) {
    ReadName(file, *this);
    Math::ReadVector2D(file, m_position);
    // The target starts at the loaded position, so later syncs approach from where the copy
    // already is.
    m_networkTargetPosition = m_position;
    Math::ReadVector2D(file, m_center);
    Core::ReadFloat(file, m_rotationAngle);
    m_networkTargetAngle = m_rotationAngle;
    // Marks the copy so that its first NetworkSyncReceive jumps to the sent placement instead of
    // approaching it.
    m_networkTargetPending = true;
    Core::ReadFloat(file, m_scaleX);
    Core::ReadFloat(file, m_scaleY);
    bool visible = GetVisible();
    Core::ReadBool(file, visible);
    // Goes through SetVisible so that whatever depends on visibility follows; on a failed read the
    // current value is written back.
    SetVisible(visible);
    Core::ReadFloat(file, m_lifeTime);
    Core::ReadFloat(file, m_age);
    Core::ReadFloat(file, m_zOrder);
    Math::ReadColor(file, m_modulationColor);
    int32_t reserved = 0;
    Core::ReadInt32(file, reserved);
    Core::ReadInt32(file, reserved);
    // A copy made from a message does not simulate: it has no body.
    if (m_physicsId != 0) {
        // The body is removed through the physics engine when there is one; the id is cleared in
        // either case.
        if (Physics2D::PhysicsEngine* physics = GetGamePhysicsEngine()) physics->RemoveRigidBody(m_physicsId);
        m_physicsId = 0;
    }
    uint8_t hasId = 0;
    Core::ReadByte(file, hasId);
    if (hasId == 1) {
        int32_t owner = 0, number = 0;
        Core::ReadInt32(file, owner);
        Core::ReadInt32(file, number);
        // The identity is replaced and reindexed only when both words were read; on failure the
        // old identity stays.
        if (!file.HasFailed()) {
            m_networkId = CORE_NEW NetObjectID(owner, number);
            TellIdentityChanged(*this);
        }
    } else if (hasId != 0) {
        file.SetFailed();
    }
    m_sharedScript = nullptr;
    bool attached = false;
    Core::ReadBool(file, m_scriptEnabled);
    Core::ReadString(file, m_scriptName);
    Core::ReadBool(file, m_cloneWithScript);
    Core::ReadBool(file, attached);
    // A failed read stops here, before any script is attached or its hook is called.
    if (file.HasFailed()) return;
    if (m_scriptEnabled && attached) {
        // Cleared first, so a failed attach leaves the object marked as unattached while the
        // message is marked failed.
        m_scriptAttached = false;
        if (!AttachPeerScript(false)) {
            file.SetFailed();
            return;
        }
        // Runs after every fixed field has been read, matching the order in which NetworkSave's
        // hook wrote.
        if (IsScriptRunning()) CallScriptHook("NetworkLoad");
    } else {
        // Without an attach, the flag simply takes the sender's value.
        m_scriptAttached = attached;
    }
}

// The sync block: the shared head, colour, the two script flags, then the script name and the
// script's own values, but only when the script is both enabled and attached.
void GameObject::NetworkSyncSend(Core::File& file) {
    WritePlacement(file);
    Math::WriteColor(file, m_modulationColor);
    Core::WriteBool(file, m_scriptEnabled);
    Core::WriteBool(file, m_scriptAttached);
    // The reader reads the name only under the same two flags, so these conditions must match
    // NetworkSyncReceive.
    if (m_scriptEnabled && m_scriptAttached) Core::WriteString(file, m_scriptName);
    if (m_scriptEnabled && m_scriptAttached && IsScriptRunning()) CallScriptHook("NetworkSyncSend");
}

void GameObject::NetworkSyncReceive(Core::File& file) {
    ReadName(file, *this);
    // Position and angle go to the targets, not to the live values; the object approaches them
    // elsewhere, except on the first sync.
    Math::ReadVector2D(file, m_networkTargetPosition);
    Math::ReadVector2D(file, m_center);
    Core::ReadFloat(file, m_networkTargetAngle);
    // On a failed read nothing more is read or applied; the name and centre may already have
    // changed.
    if (file.HasFailed()) return;
    if (m_networkTargetPending) {
        // The first sync after creation jumps; later ones are approached.
        m_position = m_networkTargetPosition;
        m_rotationAngle = m_networkTargetAngle;
        // The members are set first and the setters are then called with them, so each setter's
        // own updates take place as well.
        SetPosition(m_position);
        SetRotationAngle(m_rotationAngle);
        m_networkTargetPending = false;
    }
    Core::ReadFloat(file, m_scaleX);
    Core::ReadFloat(file, m_scaleY);
    bool visible = GetVisible();
    Core::ReadBool(file, visible);
    SetVisible(visible);
    Math::ReadColor(file, m_modulationColor);
    bool senderAttached = false;
    Core::ReadBool(file, m_scriptEnabled);
    Core::ReadBool(file, senderAttached);
    // A sender without an enabled, attached script wrote no name, so nothing more is read.
    if (file.HasFailed() || !m_scriptEnabled || !senderAttached) return;
    Core::ReadString(file, m_scriptName);
    if (file.HasFailed()) return;
    // A script is attached only once; later syncs reuse it and go straight to the hook.
    if (!m_scriptAttached && !AttachPeerScript(true)) {
        file.SetFailed();
        return;
    }
    if (IsScriptRunning()) CallScriptHook("NetworkSyncReceive");
}

bool GameObject::InitNetworkComponents() {
    // A new component manager is made on every call; the result says only whether this side is a
    // network server.
    m_componentManager = CORE_NEW KivComponentManager();
    KivNet* network = NetworkOfGame();
    return network && network->IsServer();
}

// ------------------------------------------------------- identity and owner

void GameObject::SetNetworkId(NetObjectID* id) {
    m_networkId = id;
    // Reindexes even when the new id is null.
    TellIdentityChanged(*this);
}

KivPlayer* GameObject::GetNetworkOwner() const {
    KivNet* network = NetworkOfGame();
    if (!m_networkId || !network) return nullptr;
    // Null without an identity or a network, or when the network does not know the owner id.
    return network->FindPlayerById(m_networkId->GetOwnerId());
}

bool GameObject::ChangeNetworkOwner(KivPlayer* player) {
    // Only replicated objects can change owner; a null player means the local player.
    if (!m_networkId) return false;
    if (!player) {
        KivNet* network = NetworkOfGame();
        player = network ? network->GetLocalPlayer() : nullptr;
        if (!player) return false;
    }
    // The object number is kept and only the owner changes, so the object stays the same
    // replicated object under a new owner.
    m_networkId = CORE_NEW NetObjectID(player->GetPlayerID(), m_networkId->GetNumber());
    TellIdentityChanged(*this);
    return true;
}

namespace {

// The owner whose devices a server-side object reads, or null for the
// application's own.
KivPlayer* InputOwner(const GameObject& object) {
    KivNet* network = NetworkOfGame();
    NetObjectID* id = object.GetNetworkId();
    // Owner id 0 counts as no remote owner; a client, a game that is not networked, or an object
    // without an identity always reads local devices.
    if (!network || !network->IsNetworkGame() || !network->IsServer() || !id || id->GetOwnerId() == 0) return nullptr;
    return network->FindPlayerById(id->GetOwnerId());
}

}  // namespace

Input::Keyboard* GameObject::GetNetworkKeyboard() const {
    // When the owner cannot be found, InputOwner returns null and the application's keyboard is
    // used.
    if (KivPlayer* owner = InputOwner(*this)) return owner->GetKeyboard();
    Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance();
    return application ? application->GetKeyboard() : nullptr;
}

Input::Mouse* GameObject::GetNetworkMouse() const {
    // Falls back in the same way as the keyboard.
    if (KivPlayer* owner = InputOwner(*this)) return owner->GetMouse();
    Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance();
    return application ? application->GetMouse() : nullptr;
}

}  // namespace Brimwork

// ------------------------------------------------------ script value lists

namespace Brimwork {

namespace {

// One script table type that crosses the network as numbers: the name its "className" field must
// hold, the global creator used to rebuild it, and up to four number field names, of which the
// first fieldCount are used.
struct TableClass {
    const char* className;
    const char* creator;
    const char* fields[4];
    int32_t fieldCount;
};

// Matched by exact class name; a table with any other className is sent as its tag and name alone
// and arrives as nil.
constexpr TableClass TABLE_CLASSES[] = {
    {"Point2D", "CreatePoint", {"X", "Y", nullptr, nullptr}, 2},
    {"Vector2D", "CreateVector", {"X", "Y", nullptr, nullptr}, 2},
    {"Color", "CreateColor", {"R", "G", "B", "A"}, 4},
};

// Linear search over three entries; returns null for an unknown name.
const TableClass* FindTableClass(std::string_view name) {
    for (const TableClass& entry : TABLE_CLASSES)
        if (name == entry.className) return &entry;
    return nullptr;
}

// Tags use the ordinary string encoding, so the reader reads them with ReadString.
void WriteTag(Core::File& file, const char* tag) { Core::WriteString(file, tag); }

}  // namespace

// Writes the count, then one tagged entry per stack slot from first to last inclusive; for example
// first 2 and last 4 give a count of 3. ReadScriptValues reads the same layout.
void GameObject::WriteScriptValues(lua_State* state, int32_t first, int32_t last, Core::File& file) {
    Core::WriteInt32(file, last - first + 1);
    for (int32_t i = first; i <= last; ++i) {
        switch (lua_type(state, i)) {
        case LUA_TNIL: WriteTag(file, "nil"); break;
        case LUA_TBOOLEAN:
            WriteTag(file, "tbool");
            Core::WriteByte(file, lua_toboolean(state, i) ? 1 : 0);
            break;
        // Light userdata, functions and full userdata write only their tag, and the reader turns
        // them into nil.
        case LUA_TLIGHTUSERDATA: WriteTag(file, "tldata"); break;
        case LUA_TNUMBER:
            WriteTag(file, "tnum");
            Core::WriteDouble(file, lua_tonumber(state, i));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(state, i, &length);
            WriteTag(file, "string");
            Core::WriteString(file, std::string_view(text, length));
            break;
        }
        case LUA_TTABLE: {
            // The className field is pushed and stays on the stack until the pop below, so the
            // stack is balanced again after each table.
            lua_getfield(state, i, "className");
            if (lua_type(state, -1) != LUA_TSTRING) {
                lua_pop(state, 1);
                luaL_error(state, "SaveNetworkData: a table needs a string field \"className\"");
                return;
            }
            size_t length = 0;
            const char* name = lua_tolstring(state, -1, &length);
            const std::string_view className(name, length);
            WriteTag(file, "ttable");
            Core::WriteString(file, className);
            if (const TableClass* entry = FindTableClass(className)) {
                for (int32_t f = 0; f < entry->fieldCount; ++f) {
                    lua_getfield(state, i, entry->fields[f]);
                    // A field that is missing or not a number is written as 0, because
                    // lua_tonumber returns 0 for it.
                    Core::WriteDouble(file, lua_tonumber(state, -1));
                    lua_pop(state, 1);
                }
            }
            lua_pop(state, 1);
            break;
        }
        case LUA_TFUNCTION: WriteTag(file, "tfun"); break;
        default: WriteTag(file, "tuser"); break;  // full userdata and threads
        }
    }
}

// Pushes one value per entry read and returns how many were pushed; reading stops at the first
// failure, so the result can be lower than the count written.
int32_t GameObject::ReadScriptValues(lua_State* state, Core::File& file) {
    int32_t count = 0;
    // Every entry holds at least its tag's length.
    if (!Core::ReadCount(file, count, 4)) return 0;
    int32_t pushed = 0;
    for (int32_t i = 0; i < count; ++i) {
        Core::String tag;
        Core::ReadString(file, tag);
        // Room for four slots is checked before each entry; without it the loop stops.
        if (file.HasFailed() || !lua_checkstack(state, 4)) break;
        if (tag == "string") {
            Core::String text;
            Core::ReadString(file, text);
            if (file.HasFailed()) break;
            lua_pushlstring(state, text.data(), text.size());
        } else if (tag == "tbool") {
            uint8_t value = 0;
            Core::ReadByte(file, value);
            if (file.HasFailed()) break;
            lua_pushboolean(state, value != 0);
        } else if (tag == "tnum") {
            double value = 0.0;
            Core::ReadDouble(file, value);
            if (file.HasFailed()) break;
            lua_pushnumber(state, value);
        } else if (tag == "ttable") {
            Core::String className;
            Core::ReadString(file, className);
            if (file.HasFailed()) break;
            const TableClass* entry = FindTableClass(std::string_view(className));
            // Four slots cover the largest field count in the table list; an unknown class reads
            // no fields.
            double values[4] = {0.0, 0.0, 0.0, 0.0};
            for (int32_t f = 0; entry && f < entry->fieldCount; ++f) Core::ReadDouble(file, values[f]);
            if (file.HasFailed()) break;
            // A failed construction still pushes nil, so each entry read adds exactly one value.
            if (!entry || !Script::Construct(state, entry->creator, entry->fields, values, entry->fieldCount))
                lua_pushnil(state);
        } else {
            // "nil" and the kinds that carry no data.
            lua_pushnil(state);
        }
        // Counted for every branch, including entries that became nil.
        ++pushed;
    }
    return pushed;
}

}  // namespace Brimwork

// ------------------------------------------------------------- the kinds

#include "engine/Engine_Sprite.h"
#include "engine/Engine_Text.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"

namespace Brimwork {

// The text follows the base block; NetworkLoad below reads it back in the same place.
void Text::NetworkSave(Core::File& file) {
    GameObject::NetworkSave(file);
    Core::WriteString(file, GetString());
}

void Text::NetworkLoad(Core::File& file) {
    GameObject::NetworkLoad(file);
    Core::String text;
    Core::ReadString(file, text);
    // The text is set only when the whole block, including the base part, has been read.
    if (!file.HasFailed()) SetText(text);
}

void Text::NetworkSyncSend(Core::File& file) {
    GameObject::NetworkSyncSend(file);
    Core::WriteString(file, GetString());
    // Sync also carries the HUD flag, which the creation block does not.
    Core::WriteBool(file, IsHUDObject());
}

void Text::NetworkSyncReceive(Core::File& file) {
    GameObject::NetworkSyncReceive(file);
    Core::String text;
    // Both values are applied only after both have been read.
    bool hud = IsHUDObject();
    Core::ReadString(file, text);
    Core::ReadBool(file, hud);
    if (file.HasFailed()) return;
    SetText(text);
    SetHUDObject(hud);
}

void Sprite::NetworkSyncSend(Core::File& file) {
    GameObject::NetworkSyncSend(file);
    Engine::Sprite* node = GetNode();
    // Without a node an empty name is sent, which the receiver skips.
    Core::WriteString(file, node ? node->GetCurrentAnimationName() : Core::String());
    Core::WriteInt32(file, static_cast<int32_t>(GetCurrentAnimationIndex()));
    Core::WriteInt32(file, static_cast<int32_t>(GetCurrentFrameIndex()));
    Core::WriteBool(file, GetFlipHorizontal());
    Core::WriteBool(file, GetFlipVertical());
    Core::WriteBool(file, node && node->IsHUDObject());
}

void Sprite::NetworkSyncReceive(Core::File& file) {
    Engine::Sprite* node = GetNode();
    // Called before the base block is read, so it happens even when the message then fails.
    if (node) node->Play(false);
    GameObject::NetworkSyncReceive(file);
    Core::String animation;
    int32_t animationIndex = 0, frameIndex = 0;
    bool flipH = false, flipV = false, hud = false;
    Core::ReadString(file, animation);
    Core::ReadInt32(file, animationIndex);
    Core::ReadInt32(file, frameIndex);
    Core::ReadBool(file, flipH);
    Core::ReadBool(file, flipV);
    Core::ReadBool(file, hud);
    if (file.HasFailed() || !node) return;
    // An empty name, or the animation already playing, is left unchanged.
    if (!animation.empty() && animation != node->GetCurrentAnimationName())
        node->SetCurrentAnimationByName(animation, false);
    // Negative indices are skipped; others are applied with the same false flag as the animation
    // change above.
    if (animationIndex >= 0) SetCurrentAnimationIndex(static_cast<uint32_t>(animationIndex), false);
    if (frameIndex >= 0) SetCurrentFrameIndex(static_cast<uint32_t>(frameIndex), false);
    // Flips are set only when they differ from the current ones.
    if (flipH != GetFlipHorizontal()) SetFlipHorizontal(flipH);
    if (flipV != GetFlipVertical()) SetFlipVertical(flipV);
    node->SetHUDObject(hud);
}

void Sound::NetworkSyncSend(Core::File& file) {
    GameObject::NetworkSyncSend(file);
    // Five values follow the base block; NetworkSyncReceive reads them in this order.
    Core::WriteFloat(file, GetVolume());
    Core::WriteFloat(file, GetPitch());
    Core::WriteFloat(file, GetIntensity());
    Core::WriteBool(file, GetLooping());
    Core::WriteBool(file, IsPlaying());
}

void Sound::NetworkSyncReceive(Core::File& file) {
    GameObject::NetworkSyncReceive(file);
    float volume = 0.0f, pitch = 0.0f, intensity = 0.0f;
    bool looping = false, playing = false;
    Core::ReadFloat(file, volume);
    Core::ReadFloat(file, pitch);
    Core::ReadFloat(file, intensity);
    Core::ReadBool(file, looping);
    Core::ReadBool(file, playing);
    // All five are applied only when every read has succeeded.
    if (file.HasFailed()) return;
    SetLooping(looping);
    SetIntensity(intensity);
    // A negative volume or a pitch of 0 or below is not applied; for example a pitch of 0 keeps
    // the current pitch.
    if (volume >= 0.0f) SetVolume(volume);
    if (pitch > 0.0f) SetPitch(pitch);
    // Play starts only when the sender plays and this side does not; Stop is called only when the
    // sender is not playing and a source exists.
    if (playing && !IsPlaying())
        Play(true);
    else if (!playing && GetSource())
        Stop();
}

}  // namespace Brimwork
