// Saved games and replays: the whole game state as one stream, requests
// carried out at the start of the next frame, the recording and playback of
// input, and the listings of the saves folder.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "core/Core_File.h"
#include "core/Core_Timer.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "gui/Gui_HUD.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Brimwork_KivNet.h"
#include "pal/PAL_FileSystem.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_ProgramValues.h"

namespace Brimwork {

namespace {

constexpr const char* GAME_SAVED_SUFFIX = "_gameSaved";
constexpr const char* REPLAY_DATA_SUFFIX = "_replayData";
constexpr std::string_view GAME_SAVED_UPPER = "_GAMESAVED";
constexpr std::string_view REPLAY_DATA_UPPER = "_REPLAYDATA";

// The fewest bytes of one collision actor (its animation count) and of one
// replay record (two flags, the cursor and dt).
constexpr int64_t MINIMUM_ACTOR_BYTES = 4;
constexpr int64_t MINIMUM_REPLAY_RECORD_BYTES = 1 + 1 + 4 + 4 + 4;
// A game has one actor per kind of sprite: a few hundred at most.
constexpr int32_t MAX_COLLISION_ASSETS = 65536;

std::string ToUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// One change list of a record: int32 index count, the indexes, int32 state
// count, the states of five bytes each.
void WriteChangeList(Core::File& file, const std::vector<uint8_t>& indexes, const std::vector<Input::KeyRecord>& states) {
    Core::WriteInt32(file, static_cast<int32_t>(indexes.size()));
    if (!indexes.empty()) file.Write(indexes.data(), static_cast<int32_t>(indexes.size()));
    Core::WriteInt32(file, static_cast<int32_t>(states.size()));
    for (const Input::KeyRecord& state : states) {
        uint8_t bytes[5];
        state.ToBytes(bytes);
        file.Write(bytes, 5);
    }
}

// Reads that form; a count above the cap or beyond the stream, or index and
// state counts that differ, fail the stream.
bool ReadChangeList(Core::File& file, int32_t cap, std::vector<uint8_t>& indexes, std::vector<Input::KeyRecord>& states) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count, 1, cap)) return false;
    indexes.resize(static_cast<size_t>(count));
    if (count > 0) file.Read(indexes.data(), count);
    int32_t stateCount = 0;
    if (!Core::ReadCount(file, stateCount, 5, cap)) return false;
    if (stateCount != count) {
        file.SetFailed();
        return false;
    }
    states.resize(static_cast<size_t>(stateCount));
    for (Input::KeyRecord& state : states) {
        uint8_t bytes[5] = {};
        file.Read(bytes, 5);
        state = Input::KeyRecord::FromBytes(bytes);
    }
    return !file.HasFailed();
}

// The values of the stream's items 5 to 13, read first and taken only when
// the whole stream was read.
struct GameValues {
    double frameDuration = 0.0;
    int32_t resolutionWidth = 0;
    int32_t resolutionHeight = 0;
    int32_t currentLevelIndex = 0;
    int32_t startLevelIndex = 0;
    int32_t pendingLevelIndex = 0;
    bool levelChangePending = false;
    uint8_t oneSidedContact = 0;
    bool recording = false;
    Core::String title;
    int32_t idCounter = 0;
    int32_t contactBuilder = 0;
    int32_t contactData = 0;
};

}  // namespace

// ------------------------------------------------------------------ the stream

void Game::Save(Core::File& file) {
    // After the shut-down there is no game state left to write.
    if (!m_collisionEngine || !m_physicsEngine || !m_hud) {
        file.SetFailed();
        return;
    }
    Core::WriteInt32(file, static_cast<int32_t>(m_collisionAssets.size()));
    for (const Collision2D::CollisionActor* actor : m_collisionAssets) actor->Save(file);
    m_collisionEngine->Save(file);
    file.WriteObject(m_currentLevel.Get());
    Core::WriteDouble(file, m_frameDuration);
    Core::WriteInt32(file, m_resolutionWidth);
    Core::WriteInt32(file, m_resolutionHeight);
    Core::WriteInt32(file, static_cast<int32_t>(m_currentLevelIndex));
    Core::WriteInt32(file, static_cast<int32_t>(m_startLevelIndex));
    Core::WriteInt32(file, static_cast<int32_t>(m_pendingLevelIndex));
    Core::WriteBool(file, m_levelChangePending);
    Core::WriteByte(file, oneSidedContact);
    Core::WriteBool(file, m_recording);
    m_hud->Save(file);
    Core::WriteString(file, GetWindow() ? std::string_view(GetWindow()->GetTitle()) : std::string_view());
    Camera::SaveActiveListener(file);
    Core::WriteInt32(file, static_cast<int32_t>(GameObject::GetIdCounter()));
    Core::WriteInt32(file, m_physicsEngine->GetContactListUpdate() == &Game::BuildContacts ? 1 : 0);
    Core::WriteInt32(file, m_physicsEngine->GetContactListUpdateData() == this ? 1 : 0);
    file.WriteObject(m_physicsEngine);
}

void Game::Load(Core::File& file) { LoadSavedGame(file); }

bool Game::LoadSavedGame(Core::File& file) {
    if (!m_collisionEngine || !m_physicsEngine || !m_hud) {
        file.SetFailed();
        return false;
    }
    // A failed read frees the engine it made, whose destructor lets go of
    // the program-wide static body: the kept engine's values come back.
    const Physics2D::ProgramValues programValues = Physics2D::g_programValues;
    std::vector<Collision2D::CollisionActor*> assets;
    Level* level = nullptr;
    Physics2D::PhysicsEngine* physics = nullptr;
    GameValues values;
    {
        // One read: what the references create is held until the end and
        // freed together when any of it fails.
        Core::File::ReadScope whole(file);
        int32_t count = 0;
        if (Core::ReadCount(file, count, MINIMUM_ACTOR_BYTES, MAX_COLLISION_ASSETS)) {
            for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
                assets.push_back(new Collision2D::CollisionActor());
                assets.back()->Load(file);
            }
        }
        if (!file.HasFailed()) m_collisionEngine->Load(file);
        // The sprites read next attach their collision objects to actors of
        // the game's list by index: the actors read must be in it by then.
        if (!file.HasFailed()) m_collisionAssets.insert(m_collisionAssets.end(), assets.begin(), assets.end());
        if (!file.HasFailed()) level = Core::ReadObjectOf<Level>(file);
        if (!file.HasFailed()) {
            Core::ReadDouble(file, values.frameDuration);
            Core::ReadInt32(file, values.resolutionWidth);
            Core::ReadInt32(file, values.resolutionHeight);
            Core::ReadInt32(file, values.currentLevelIndex);
            Core::ReadInt32(file, values.startLevelIndex);
            Core::ReadInt32(file, values.pendingLevelIndex);
            Core::ReadBool(file, values.levelChangePending);
            Core::ReadByte(file, values.oneSidedContact);
            Core::ReadBool(file, values.recording);
        }
        if (!file.HasFailed()) m_hud->Load(file);
        if (!file.HasFailed()) Core::ReadString(file, values.title);
        if (!file.HasFailed()) Camera::LoadActiveListener(file);
        if (!file.HasFailed()) {
            Core::ReadInt32(file, values.idCounter);
            Core::ReadInt32(file, values.contactBuilder);
            Core::ReadInt32(file, values.contactData);
        }
        // A saved game always holds its physics engine.
        if (!file.HasFailed()) physics = Core::ReadObjectOf<Physics2D::PhysicsEngine>(file);
        if (!file.HasFailed() && !physics) file.SetFailed();
    }
    if (file.HasFailed()) {
        // What the read made is gone with it; the world stays cleared.
        // The collision objects go before the actors they point into. Only
        // the actors read leave the list.
        std::erase_if(m_collisionAssets, [&assets](const Collision2D::CollisionActor* actor) {
            return std::find(assets.begin(), assets.end(), actor) != assets.end();
        });
        m_collisionEngine->Clear();
        for (Collision2D::CollisionActor* actor : assets) Collision2D::DeleteCollisionActor(actor);
        m_hud->Clear();
        Physics2D::g_programValues = programValues;
        m_physicsEngine->Reset();
        GameObject::ResetIdCounter();
        return false;
    }

    m_currentLevel = level;
    m_frameDuration = values.frameDuration;
    m_resolutionWidth = values.resolutionWidth;
    m_resolutionHeight = values.resolutionHeight;
    m_currentLevelIndex = static_cast<uint32_t>(values.currentLevelIndex);
    m_startLevelIndex = static_cast<uint32_t>(values.startLevelIndex);
    m_pendingLevelIndex = static_cast<uint32_t>(values.pendingLevelIndex);
    m_levelChangePending = values.levelChangePending;
    oneSidedContact = values.oneSidedContact;
    m_recording = values.recording;
    if (GetWindow()) GetWindow()->SetTitle(values.title.c_str());
    GameObject::SetIdCounter(static_cast<uint32_t>(values.idCounter));

    // The loaded engine takes the old one's place; the game owns it as it
    // owned the one it made.
    Physics2D::PhysicsEngine* old = m_physicsEngine;
    m_physicsEngine = physics;
    delete old;
    if (values.contactBuilder == 1) m_physicsEngine->SetContactListUpdate(&Game::BuildContacts);
    if (values.contactData == 1) m_physicsEngine->SetContactListUpdateData(this);
    RelinkBodies();
    if (m_currentLevel) m_currentLevel->OnLoaded();
    return true;
}

void Game::RelinkBodies() {
    std::vector<Core::SmartPointer<Physics2D::RigidBody>> bodies;
    const uint32_t count = m_physicsEngine->GetRigidBodyCount();
    for (uint32_t id = 1; id <= count; ++id) bodies.push_back(m_physicsEngine->GetRigidBody(id));
    GameObject::RestoreBodyCallbacks(bodies);
    if (!m_currentLevel) return;
    // Objects waiting to join own bodies too: they move from their first
    // step on. A body no object claims keeps no owner; when two objects
    // claim one, the last in layer order holds it. A detached object claims
    // none, as it claims no collision object: it never removes a body when
    // it dies, so a body it owned would call back into a freed object.
    std::unordered_map<uint32_t, GameObject*> owners;
    const auto claim = [&owners](GameObject* object) {
        if (object && !object->IsDetached() && object->GetPhysicsId() != 0) owners[object->GetPhysicsId()] = object;
    };
    for (int32_t i = 0; i < m_currentLevel->GetLayersCount(); ++i) {
        Layer* layer = m_currentLevel->GetLayer(static_cast<uint32_t>(i));
        if (!layer) continue;
        std::vector<GameObject*> live;
        layer->GetGameObjects(live);
        for (GameObject* object : live) claim(object);
        for (const auto& pending : layer->GetPendingAdditions()) claim(pending.Get());
    }
    for (const auto& [id, object] : owners) {
        if (id <= count && bodies[id - 1]) bodies[id - 1]->SetData(object);
    }
}

// ------------------------------------------------------------------ requests

bool Game::GetSavePath(const Core::String& name, Core::String& path) const {
    const std::string_view bare(name.data(), name.size());
    // Names come from scripts: only a file of the saves folder itself.
    if (bare.empty() || bare == "." || bare == ".." || bare.find_first_of("\\/") != std::string_view::npos ||
        bare.find('\0') != std::string_view::npos)
        return false;
    // What a save under way writes first, or a dead one left: never a
    // saved game or a replay of its own.
    if (PAL::IsReplacementFileName(bare)) return false;
    path = GetDirectory();
    path += SAVES_FOLDER;
    path += "\\";
    path += bare;
    return true;
}

void Game::RequestSave(const Core::String& name) {
    if (m_network && m_network->IsNetworkGame()) return;
    m_replayStartPending = false;
    Core::String path;
    if (!GetSavePath(name, path)) return;
    m_fileRequest = FILE_REQUEST_SAVE;
    m_savePath = path;
}

void Game::RequestLoad(const Core::String& name) {
    if (m_network && m_network->IsNetworkGame()) return;
    m_replayStartPending = false;
    Core::String path;
    if (!GetSavePath(name, path)) return;
    m_fileRequest = FILE_REQUEST_LOAD;
    m_loadPath = path;
}

void Game::StartReplayRecording(const Core::String& name) {
    if (m_replaying) return;
    Core::String path;
    if (!GetSavePath(name, path)) return;
    m_recording = true;
    m_replayFrames.clear();
    m_replayPath = name;
    DropReplayStart();
    RequestSave(name + GAME_SAVED_SUFFIX);
    // The start state waits in memory until the recording is written.
    m_replayStartPending = m_fileRequest == FILE_REQUEST_SAVE;
}

void Game::StopReplayRecording() {
    if (!m_recording || m_replaying) return;
    m_recording = false;
    if (m_network && m_network->IsNetworkGame()) {
        DropReplayStart();
        return;
    }
    Core::String path;
    if (!GetSavePath(m_replayPath + REPLAY_DATA_SUFFIX, path)) return;
    m_replayStartPending = false;
    m_fileRequest = FILE_REQUEST_WRITE_REPLAY;
    m_replayPath = path;
}

void Game::StartReplay(const Core::String& name) {
    Core::String dataPath;
    if (!GetSavePath(name, dataPath) || !GetSavePath(name + REPLAY_DATA_SUFFIX, dataPath)) return;
    m_replaying = true;
    m_replayFrames.clear();
    m_replayFrameIndex = 0;
    // In a network game nothing starts: the player finds no record and ends
    // the playback at its first frame.
    if (m_network && m_network->IsNetworkGame()) return;
    RequestSave(REPLAY_START_SAVE);
    RequestLoad(name + GAME_SAVED_SUFFIX);
    m_fileRequest = FILE_REQUEST_START_REPLAY;
    m_replayPath = dataPath;
}

void Game::EndReplay() {
    if (!m_replaying) return;
    m_replaying = false;
    RequestLoad(REPLAY_START_SAVE);
}

// ------------------------------------------------------ carried out next frame

void Game::ProcessReplayWrite() {
    if (m_fileRequest != FILE_REQUEST_WRITE_REPLAY) return;
    if (!m_replayStartKept) {
        // No start state was saved (the recording stopped in the frame it
        // began): the data goes alone, as ever.
        Core::DiskFile data(m_replayPath, Core::DiskFile::WriteMode);
        if (data.IsOpen()) WriteReplayData(data);
        if (!data.Close())
            std::fprintf(stderr, "The replay could not be written to %s: %s.\n", PAL::GetPlatformPath(m_replayPath).c_str(),
                         data.GetFailureText().c_str());
        return;
    }
    // The start state and the data take the places of the earlier replay's
    // together, the data file, which lists the replay, last, and both under
    // one spelling of the replay's name.
    Core::DiskFile start, data;
    Core::DiskFile::OpenTogether(start, data, m_replayStartPath, m_replayPath);
    if (data.IsOpen()) WriteReplayData(data);
    if (start.IsOpen() && !m_replayStartState.empty())
        start.Write(m_replayStartState.data(), static_cast<int32_t>(m_replayStartState.size()));
    Core::DiskFile::Earlier kept = Core::DiskFile::Earlier::AsItWas;
    if (!Core::DiskFile::CloseTogether(start, data, &kept)) {
        const bool startFailed = !start.GetFailureText().empty();
        // The data file lists a replay: what is there of the name now is
        // what there was before, unless it could not be put back; then it
        // is under hidden names until the next listing or save puts it back.
        const char* earlier =
            kept == Core::DiskFile::Earlier::SetAside
                ? "the earlier replay of that name is set aside under hidden names and comes back when the replays "
                  "are next listed or one of that name is saved"
            : kept == Core::DiskFile::Earlier::Lost ? "the earlier replay of that name could not be put back and is lost"
            : kept == Core::DiskFile::Earlier::None ? "there was no earlier replay of that name"
            : Core::DiskFile(m_replayPath, Core::DiskFile::ReadMode).IsOpen()
                ? "the earlier replay of that name stays"
                : "there was no earlier replay of that name";
        std::fprintf(stderr, "The replay could not be written to %s: %s; %s.\n",
                     PAL::GetPlatformPath(startFailed ? m_replayStartPath : m_replayPath).c_str(),
                     (startFailed ? start : data).GetFailureText().c_str(), earlier);
    }
    DropReplayStart();
}

void Game::ProcessReplayRead() {
    if (m_fileRequest != FILE_REQUEST_START_REPLAY) return;
    Core::DiskFile file(m_replayPath, Core::DiskFile::ReadMode);
    if (file.IsOpen()) {
        ReadReplayData(file);
    } else {
        m_fileRequest = FILE_REQUEST_NONE;
        m_replaying = false;
    }
}

void Game::ProcessFileRequests() {
    switch (m_fileRequest) {
        case FILE_REQUEST_SAVE: {
            if (m_replayStartPending && m_recording)
                KeepReplayStart();
            else
                WriteSavedGame(m_savePath, "The game");
            m_replayStartPending = false;
            m_fileRequest = FILE_REQUEST_NONE;
            m_savePath = "";
            break;
        }
        case FILE_REQUEST_LOAD: {
            Core::DiskFile file(m_loadPath, Core::DiskFile::ReadMode);
            if (file.IsOpen()) RestoreSavedGame(file, m_loadPath);
            m_loadPath = "";
            break;
        }
        case FILE_REQUEST_START_REPLAY: {
            // Without the state to come back to, the playback does not start
            // and the player stays where they are.
            if (!WriteSavedGame(m_savePath, "The state before the playback")) {
                m_replaying = false;
                m_fileRequest = FILE_REQUEST_NONE;
                m_savePath = "";
                break;
            }
            Core::DiskFile file(m_loadPath, Core::DiskFile::ReadMode);
            if (file.IsOpen()) {
                // A start state that cannot be read leaves nothing to play.
                if (!RestoreSavedGame(file, m_loadPath)) m_replaying = false;
                // A recording under way ends unwritten.
                m_recording = false;
                DropReplayStart();
            } else {
                m_replaying = false;
            }
            m_fileRequest = FILE_REQUEST_NONE;
            m_savePath = "";
            break;
        }
        default: break;
    }
}

bool Game::WriteSavedGame(const Core::String& path, const char* what) {
    Core::DiskFile file(path, Core::DiskFile::WriteMode);
    if (file.IsOpen()) Save(file);
    if (file.Close()) return true;
    std::fprintf(stderr, "%s could not be saved to %s: %s.\n", what, PAL::GetPlatformPath(path).c_str(),
                 file.GetFailureText().c_str());
    return false;
}

void Game::KeepReplayStart() {
    Core::MemoryFile state;
    Save(state);
    DropReplayStart();
    if (state.HasFailed()) {
        std::fprintf(stderr, "The start of the replay %s could not be saved.\n", PAL::GetPlatformPath(m_savePath).c_str());
        return;
    }
    const Core::MemoryBuffer& bytes = state.GetBuffer();
    m_replayStartState.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    m_replayStartPath = m_savePath;
    m_replayStartKept = true;
}

void Game::DropReplayStart() {
    m_replayStartKept = false;
    m_replayStartPath = "";
    std::vector<uint8_t>().swap(m_replayStartState);
}

bool Game::RestoreSavedGame(Core::File& file, const Core::String& path) {
    // A failed read must not leave the player an empty world that nothing
    // can leave: the level running now (the start level when there is none)
    // is built again instead.
    uint32_t fallback = m_currentLevel ? m_currentLevelIndex : m_startLevelIndex;
    ClearWorld();
    const bool loaded = LoadSavedGame(file);
    if (!loaded) {
        std::fprintf(stderr, "The saved game %s could not be read; the level starts again.\n",
                     PAL::GetPlatformPath(path).c_str());
        // Indexes read from an earlier saved game are not checked against
        // the levels there are.
        const uint32_t count = m_levelFactory ? m_levelFactory->GetLevelCount() : 0;
        if (fallback >= count) fallback = 0;
        if (fallback < count) {
            m_pendingLevelIndex = fallback;
            m_levelChangePending = true;
            ChangeLevel();
        }
    }
    m_frameStart = Core::GetMilliseconds();
    return loaded;
}

// -------------------------------------------------------------------- replays

void Game::RecordReplayFrame(float dt) {
    ReplayFrame frame;
    if (Input::Keyboard* keyboard = GetKeyboard())
        frame.keyboardChanged = keyboard->GetChanges(frame.keys, frame.keyStates);
    if (Input::Mouse* mouse = GetMouse())
        frame.mouseChanged = mouse->GetChanges(frame.mouse, frame.buttons, frame.buttonStates);
    if (!frame.keyboardChanged) {
        frame.keys.clear();
        frame.keyStates.clear();
    }
    if (!frame.mouseChanged) {
        frame.buttons.clear();
        frame.buttonStates.clear();
    }
    frame.dt = dt;
    m_replayFrames.push_back(std::move(frame));
}

void Game::PlayReplayFrame(float& dt) {
    Input::Keyboard* keyboard = GetKeyboard();
    const auto clearKeys = [keyboard] {
        if (!keyboard) return;
        keyboard->WaitForRelease();
        keyboard->CancelWaitForRelease();
    };
    if (keyboard && keyboard->IsTriggered(keyboard->GetReplayEndKey())) {
        EndReplay();
        clearKeys();
        return;
    }
    // A playback without records (an empty data file, a refused request)
    // ends at its first frame.
    if (m_replayFrameIndex < 0 || static_cast<size_t>(m_replayFrameIndex) >= m_replayFrames.size()) {
        EndReplay();
        return;
    }
    const ReplayFrame& frame = m_replayFrames[static_cast<size_t>(m_replayFrameIndex)];
    if (keyboard) {
        if (frame.keyboardChanged)
            keyboard->ApplyChanges(frame.keys, frame.keyStates);
        else
            clearKeys();
    }
    if (Input::Mouse* mouse = GetMouse()) {
        static const std::vector<uint8_t> noButtons;
        static const std::vector<Input::KeyRecord> noStates;
        if (frame.mouseChanged)
            mouse->ApplyChanges(frame.mouse, frame.buttons, frame.buttonStates);
        else
            mouse->ApplyChanges(frame.mouse, noButtons, noStates);
    }
    dt = frame.dt;
    ++m_replayFrameIndex;
    if (static_cast<size_t>(m_replayFrameIndex) == m_replayFrames.size()) EndReplay();
}

void Game::WriteReplayData(Core::File& file) {
    // The last frame recorded is not written; a recording that caught no
    // frame writes no record rather than a count of -1.
    WriteReplayRecords(file, m_replayFrames.data(), m_replayFrames.empty() ? 0 : m_replayFrames.size() - 1);
}

void Game::WriteReplayRecords(Core::File& file, const ReplayFrame* frames, size_t count) {
    Core::WriteInt32(file, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const ReplayFrame& frame = frames[i];
        Core::WriteBool(file, frame.keyboardChanged);
        if (frame.keyboardChanged) WriteChangeList(file, frame.keys, frame.keyStates);
        Core::WriteBool(file, frame.mouseChanged);
        if (frame.mouseChanged) WriteChangeList(file, frame.buttons, frame.buttonStates);
        Core::WriteInt32(file, frame.mouse.x);
        Core::WriteInt32(file, frame.mouse.y);
        Core::WriteFloat(file, frame.dt);
    }
}

bool Game::ReadReplayData(Core::File& file) { return ReadReplayRecords(file, m_replayFrames); }

bool Game::ReadReplayRecords(Core::File& file, std::vector<ReplayFrame>& frames) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count, MINIMUM_REPLAY_RECORD_BYTES)) return false;
    for (int32_t i = 0; i < count; ++i) {
        ReplayFrame frame;
        Core::ReadBool(file, frame.keyboardChanged);
        if (frame.keyboardChanged && !ReadChangeList(file, MAX_REPLAY_KEYS, frame.keys, frame.keyStates)) return false;
        Core::ReadBool(file, frame.mouseChanged);
        if (frame.mouseChanged && !ReadChangeList(file, MAX_REPLAY_BUTTONS, frame.buttons, frame.buttonStates))
            return false;
        Core::ReadInt32(file, frame.mouse.x);
        Core::ReadInt32(file, frame.mouse.y);
        Core::ReadFloat(file, frame.dt);
        // A record cut short is not played.
        if (file.HasFailed()) return false;
        frames.push_back(std::move(frame));
    }
    return true;
}

// ------------------------------------------------------------------- listings

void Game::ListSaveFiles(std::vector<Core::String>& list) const {
    Core::String folder = GetDirectory();
    folder += SAVES_FOLDER;
    // A replay whose save died in its middle is put back (or finished)
    // before the folder is read, so that it is listed whole.
    PAL::SettleInterruptedSaves(std::string_view(folder.data(), folder.size()));
    std::vector<Core::String> entries;
    PAL::ListDirectory(std::string_view(folder.data(), folder.size()), entries);
    for (const Core::String& entry : entries) {
        Core::String path = folder;
        path += "\\";
        path += entry;
        const std::string_view at(path.data(), path.size());
        if (PAL::IsDirectory(at) || PAL::IsSystemFile(at)) continue;
        // A save under way, or one a crash cut short.
        if (PAL::IsReplacementFileName(std::string_view(entry.data(), entry.size()))) continue;
        list.push_back(entry);
    }
}

void Game::ListReplayFiles(std::vector<Core::String>& list) const {
    list.clear();
    std::vector<Core::String> files;
    ListSaveFiles(files);
    for (const Core::String& name : files) {
        const std::string upper = ToUpper(std::string_view(name.data(), name.size()));
        if (!EndsWith(upper, REPLAY_DATA_UPPER)) continue;
        // The first occurrence marks the end of the replay's name.
        list.emplace_back(std::string_view(name.data(), upper.find(REPLAY_DATA_UPPER)));
    }
}

void Game::ListSavedGames(std::vector<Core::String>& list) const {
    list.clear();
    std::vector<Core::String> files;
    ListSaveFiles(files);
    for (const Core::String& name : files) {
        const std::string upper = ToUpper(std::string_view(name.data(), name.size()));
        if (EndsWith(upper, GAME_SAVED_UPPER) || EndsWith(upper, REPLAY_DATA_UPPER)) continue;
        list.push_back(name);
    }
}

}  // namespace Brimwork
