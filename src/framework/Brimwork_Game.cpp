/*
 * Runs the framework game from construction to shut-down. The constructor builds the HUD, scene
 * graph and engines; UpdateFrame builds the first level on its first call, then feeds the measured
 * iteration time to UpdateWorld, which walks the s_frameSteps table in order and tells the
 * observer each step's name before running it. Each step gets dt by reference, so the replay step
 * can change it for every later step. Level changes queued by GoToLevel are carried out by the
 * ChangeLevel step through TearDownLevel. Shutdown or the destructor releases the level, assets
 * and managed objects before DeleteEngines, and network events reach the hooks through the static
 * OnNetworkEvent and the instance slot.
 */
#include "framework/Brimwork_Game.h"

#include <cstring>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "core/Core_Bytes.h"
#include "core/Core_InstanceSlot.h"
#include "core/Core_Timer.h"
#include "engine/Engine_SceneGraph.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "gui/Gui_HUD.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "framework/Brimwork_NetObjects.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_KivPlayer.h"
#include "network/Brimwork_NetMessage.h"
#include "pal/PAL_FileSystem.h"
#include "physics/Physics_PhysicsEngine.h"
#include "script/Lua_ScriptTable.h"
#include "sound/Sound_Engine.h"

namespace Brimwork {

namespace {

// One observer shared by every game: a plain function pointer, where null means nothing is told.
Game::StepObserver s_stepObserver = nullptr;

}  // namespace

// Starts at 0 and stays there until something outside this file sets it.
uint8_t Game::oneSidedContact = 0;

// The fixed order of one frame.
const Game::FrameStep Game::s_frameSteps[FRAME_STEP_COUNT] = {
    {"ProcessReplayWrite", &Game::StepReplayWrite},
    {"ProcessReplayRead", &Game::StepReplayRead},
    {"ProcessFileRequests", &Game::StepFileRequests},
    {"ClearFileRequest", &Game::StepClearFileRequest},
    {"ChangeLevel", &Game::StepChangeLevel},
    {"Mouse::Update", &Game::StepMouse},
    {"Keyboard::Update", &Game::StepKeyboard},
    {"PlayReplayFrame", &Game::StepPlayReplay},
    {"HUD::Update", &Game::StepGui},
    {"RecordReplayFrame", &Game::StepRecordReplay},
    {"OnPreUpdate", &Game::StepPreUpdate},
    {"Level::UpdateLayers", &Game::StepUpdateLayers},
    {"Level::PostUpdateLayers", &Game::StepPostUpdateLayers},
    {"Level::LateUpdateLayers", &Game::StepLateUpdateLayers},
    {"PhysicsEngine::Update", &Game::StepPhysics},
    {"CollisionEngine::Update", &Game::StepCollision},
    {"OnPostCollision", &Game::StepPostCollision},
    {"PhysicsEngine::PostCollisionUpdate", &Game::StepPhysicsPostCollision},
    {"KivNet::Update", &Game::StepNetwork},
    {"RefreshOnlineSessions", &Game::StepOnlineSessions},
    {"Level::UpdateTransforms", &Game::StepTransforms},
    {"SceneGraph::UpdateScene", &Game::StepSceneGraph},
    {"SceneGraph::ClearScreen", &Game::StepClearScreen},
    {"Level::Render", &Game::StepRender},
    {"HUD::FlushRenderQueue", &Game::StepFlushRenderQueue},
};

Game::Game(LevelFactory* levelFactory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex)
    : Engine::RenderingApplication(settings) {
    m_hud = new GUI::HUD();
    Core::InstanceSlot<Game>::Set(this);
    m_levelFactory = levelFactory;
    // Provisional: UpdateFrame sets it again once the first level has started, so building that
    // level does not count toward the first dt.
    m_frameStart = Core::GetMilliseconds();
    m_frameDuration = 0.0;
    m_sceneGraph = CORE_NEW Engine::SceneGraph(GetRenderer());
    // The start index is clamped against the factory's count: with 3 levels, index 5 becomes 0,
    // and with no factory the count is 0, so every index becomes 0.
    const uint32_t count = m_levelFactory ? m_levelFactory->GetLevelCount() : 0;
    m_startLevelIndex = startLevelIndex < count ? startLevelIndex : 0;
    m_currentLevelIndex = m_startLevelIndex;
    m_collisionEngine = new Collision2D::CollisionEngine();
    m_physicsEngine = CORE_NEW Physics2D::PhysicsEngine();
    // The physics engine calls BuildContacts with this game as its data pointer, so both are set
    // together.
    m_physicsEngine->SetContactListUpdate(&Game::BuildContacts);
    m_physicsEngine->SetContactListUpdateData(this);
    m_soundEngine = new SoundEngine();
    // Without an audio device the game runs silent.
    m_soundEngine->Init(-1, SOUND_UPDATE_INTERVAL);
    m_soundEngine->SetDistanceModel(SOUND_DISTANCE_MODEL);
    m_network = new KivNet();
    // NetObjects is built over the network manager it refers to, so DeleteEngines deletes it
    // first.
    m_netObjects = new NetObjects(*m_network);
    m_resolutionWidth = settings.width;
    m_resolutionHeight = settings.height;
}

Game::~Game() {
    // Shutdown leaves nothing for here; a game destroyed without it still
    // frees what it holds, its engines included.
    delete m_hud;
    m_hud = nullptr;
    m_currentLevel.Release();
    DeleteCollisionAssets();
    m_levelFactory.Release();
    m_managedObjects.DeleteAll();
    DeleteEngines();
    m_sceneGraph.Release();
    Core::InstanceSlot<Game>::Clear(this);
}

Game* Game::GetInstance() { return Core::InstanceSlot<Game>::Get(); }

// A new observer replaces the old one rather than being added to it; null turns observing off.
void Game::SetStepObserver(StepObserver observer) { s_stepObserver = observer; }

// Static, so shut-down steps can report through it with dt 0 and no frame under way.
void Game::Observe(const char* step, float dt) {
    if (s_stepObserver) s_stepObserver(step, dt);
}

int32_t Game::PushToLua(lua_State* state) { return Script::PushObject<Game>(state, this, "Game"); }

// --------------------------------------------------------------------- frame

void Game::UpdateFrame() {
    // On the first call, m_frameDuration is still 0, so this call builds and starts the level but
    // runs no world steps.
    if (!m_started) {
        m_started = true;
        if (m_levelFactory) m_currentLevel = m_levelFactory->CreateLevel(m_currentLevelIndex);
        OnGameStart();
        if (m_currentLevel) m_currentLevel->OnStart();
        m_frameStart = Core::GetMilliseconds();
    }
    // The previous iteration's duration in seconds: 20 ms gives dt 0.02. A dt of exactly 0 skips
    // every step, rendering included.
    const float dt = static_cast<float>(m_frameDuration / 1000.0);
    if (dt != 0.0f) UpdateWorld(dt);
    const double now = Core::GetMilliseconds();
    // The duration covers this whole iteration, world steps included, and becomes the next call's
    // dt. ChangeLevel moves m_frameStart forward, so a frame that changes level counts only the
    // time after the new level started.
    m_frameDuration = now - m_frameStart;
    m_frameStart = now;
}

void Game::UpdateWorld(float dt) {
    // dt is this call's local copy; the observer sees it as it stands at each step, so steps after
    // PlayReplay report the recorded time.
    for (const FrameStep& step : s_frameSteps) {
        Observe(step.name, dt);
        (this->*step.run)(dt);
    }
}

void Game::StepReplayWrite(float&) { ProcessReplayWrite(); }
void Game::StepReplayRead(float&) { ProcessReplayRead(); }
void Game::StepFileRequests(float&) { ProcessFileRequests(); }
// Cleared after the requests were processed, so a request made later in this frame waits for the
// next one.
void Game::StepClearFileRequest(float&) { m_fileRequest = FILE_REQUEST_NONE; }
void Game::StepChangeLevel(float&) { ChangeLevel(); }

void Game::StepMouse(float&) {
    if (!m_replaying && GetMouse()) GetMouse()->Update();
}

void Game::StepKeyboard(float&) {
    if (GetKeyboard()) GetKeyboard()->Update();
}

// Runs after the keyboard and mouse updates, so the replayed input and time apply to everything
// after it in the frame.
void Game::StepPlayReplay(float& dt) {
    // The recorded frame time replaces dt for the rest of the frame.
    if (m_replaying) PlayReplayFrame(dt);
}

void Game::StepGui(float& dt) {
    if (m_hud) m_hud->Update(dt);
}

void Game::StepRecordReplay(float& dt) {
    // A playback is never recorded, even while recording is on; what is recorded is the dt as it
    // stands after the input updates.
    if (m_recording && !m_replaying) RecordReplayFrame(dt);
}

void Game::StepPreUpdate(float& dt) { OnPreUpdate(dt); }

// The level steps need a level: a factory that built none leaves them idle.
void Game::StepUpdateLayers(float& dt) {
    if (m_currentLevel) m_currentLevel->UpdateLayers(dt);
}

void Game::StepPostUpdateLayers(float& dt) {
    if (m_currentLevel) m_currentLevel->PostUpdateLayers(dt);
}

void Game::StepLateUpdateLayers(float& dt) {
    if (m_currentLevel) m_currentLevel->LateUpdateLayers(dt);
}

void Game::StepPhysics(float& dt) {
    if (m_physicsEngine) m_physicsEngine->Update(dt);
}

void Game::StepCollision(float& dt) {
    if (m_collisionEngine) m_collisionEngine->Update(dt);
}

void Game::StepPostCollision(float& dt) { OnPostCollision(dt); }

void Game::StepPhysicsPostCollision(float& dt) {
    if (m_physicsEngine) m_physicsEngine->PostCollisionUpdate(dt);
}

void Game::StepNetwork(float& dt) {
    if (!m_network) return;
    m_network->UpdatePlayerMice(dt);
    m_network->Update(dt);
}

void Game::StepOnlineSessions(float&) { RefreshOnlineSessions(); }

void Game::StepTransforms(float&) {
    if (m_currentLevel) m_currentLevel->UpdateTransforms();
}

void Game::StepSceneGraph(float& dt) {
    if (m_sceneGraph) m_sceneGraph->UpdateScene(dt);
}

// The screen is cleared only when the level asks for it; the clear comes after the scene update
// and before the level renders.
void Game::StepClearScreen(float&) {
    if (m_currentLevel && m_currentLevel->GetClearBackBuffer() && m_sceneGraph)
        m_sceneGraph->ClearScreen(m_currentLevel->GetClearColor());
}

void Game::StepRender(float& dt) {
    if (m_currentLevel) m_currentLevel->Render(dt);
}

void Game::StepFlushRenderQueue(float&) {
    if (m_hud) m_hud->FlushRenderQueue();
}

// ------------------------------------------------------------------ shut-down

void Game::Shutdown() {
    // The flag makes every call after the first do nothing, and the destructor then finds only
    // null or released members.
    if (m_shutDown) return;
    m_shutDown = true;
    Observe("delete HUD", 0.0f);
    delete m_hud;
    m_hud = nullptr;
    Observe("KivNet::Shutdown", 0.0f);
    if (m_network) m_network->Shutdown();
    // OnGameEnd runs only when a level exists, between the level's OnEnd and its Unload, after the
    // HUD is gone and the network is shut down.
    if (m_currentLevel) {
        m_currentLevel->EndObjects();
        m_currentLevel->OnEnd();
        OnGameEnd();
        Observe("Level::Unload", 0.0f);
        m_currentLevel->Unload();
        m_currentLevel.Release();
    }
    Observe("DeleteCollisionAssets", 0.0f);
    DeleteCollisionAssets();
    Observe("release LevelFactory", 0.0f);
    m_levelFactory.Release();
    // Managed objects go before the engines: a game object among them
    // detaches itself from the collision and physics engines as it dies.
    Observe("delete managed objects", 0.0f);
    m_managedObjects.DeleteAll();
    DeleteEngines();
}

void Game::DeleteEngines() {
    // Each pointer is cleared before its engine goes, so nothing that dies
    // with an engine can reach it through the game.
    if (NetObjects* objects = m_netObjects) {
        m_netObjects = nullptr;
        delete objects;
    }
    // The network manager goes after NetObjects, which refers to it, and the sound engine is shut
    // down before it is deleted.
    if (KivNet* network = m_network) {
        Observe("delete KivNet", 0.0f);
        m_network = nullptr;
        delete network;
    }
    if (SoundEngine* sound = m_soundEngine) {
        Observe("delete SoundEngine", 0.0f);
        m_soundEngine = nullptr;
        sound->Shutdown();
        delete sound;
    }
    if (Physics2D::PhysicsEngine* physics = m_physicsEngine) {
        Observe("delete PhysicsEngine", 0.0f);
        m_physicsEngine = nullptr;
        delete physics;
    }
    if (Collision2D::CollisionEngine* collision = m_collisionEngine) {
        Observe("delete CollisionEngine", 0.0f);
        m_collisionEngine = nullptr;
        delete collision;
    }
}

// ---------------------------------------------------------------- network

bool Game::OnNetworkEvent(NetMessage* message) {
    // Static, so the game is found through the instance slot; a missing message is ignored and
    // answers true.
    Game* game = GetInstance();
    if (!game) return false;
    if (!message) return true;
    switch (message->kind) {
        case NET_EVENT_SESSION_HOSTED: game->OnSessionHosted(); break;
        case NET_EVENT_SESSION_JOINED: game->OnSessionJoined(); break;
        case NET_EVENT_JOIN_REQUEST: {
            auto* player = dynamic_cast<NetPlayerMessage*>(message);
            // The only event whose hook answer is returned. A message that is not a player message
            // gives the hook a null player.
            return game->OnPlayerJoinRequest(player ? player->player : nullptr);
        }
        case NET_EVENT_JOIN_ANSWER: {
            // The answer's code travels as four little-endian bytes; only
            // refusals (0 or below) reach the hook, an accepted id gives 0.
            int32_t code = 0;
            auto* answer = dynamic_cast<NetDataMessage*>(message);
            if (answer && answer->data) {
                uint32_t bits = 0;
                // The bytes are assembled into an unsigned value, then copied into the signed
                // code. Bytes FE FF FF FF give -2, which the hook receives; bytes 05 00 00 00 give
                // 5, and the hook receives 0. Without data the code stays 0.
                for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(answer->data[i]) << (8 * i);
                std::memcpy(&code, &bits, sizeof(code));
            }
            game->OnSessionRefused(code <= 0 ? code : 0);
            break;
        }
        case NET_EVENT_PLAYER_JOINED: {
            auto* player = dynamic_cast<NetPlayerMessage*>(message);
            game->OnPlayerJoined(player ? player->player : nullptr);
            break;
        }
        case NET_EVENT_PLAYER_LEFT: {
            auto* player = dynamic_cast<NetPlayerMessage*>(message);
            game->OnPlayerLeft(player ? player->player : nullptr);
            break;
        }
        case NET_EVENT_TEXT_RECEIVED: {
            if (auto* text = dynamic_cast<NetTextMessage*>(message)) game->OnTextMessage(text->sender, text->text);
            break;
        }
        case NET_EVENT_DATA_RECEIVED: {
            if (auto* data = dynamic_cast<NetDataMessage*>(message))
                game->OnDataMessage(data->sender, data->tag, data->size, data->data);
            break;
        }
        case NET_EVENT_SESSION_LOST: {
            // Decided before the hook runs. m_network is tested again after the hook before
            // discovery is reopened.
            const bool client = game->m_network && !game->m_network->IsServer();
            // A client's copies go with the session that fed them.
            if (client) game->m_network->RemoveAllNetObjects();
            game->OnSessionLost();
            if (client && game->m_network) game->m_network->OpenDiscoverySocket();
            break;
        }
        default: break;
    }
    return true;
}

void Game::RefreshOnlineSessions() {
    // Cleared first, so the list is empty without a network manager. Sessions whose network id
    // differs from this manager's are dropped.
    m_onlineSessions.clear();
    if (!m_network) return;
    for (const KivBroadcast& session : m_network->GetFoundSessions()) {
        if (session.GetNetworkId() == m_network->GetNetworkId()) m_onlineSessions.push_back(session);
    }
}

// ------------------------------------------------------- settings and names

bool Game::OnSpriteContact(GameObject*, GameObject*, float&, float&) { return true; }

void Game::SetMasterVolume(float volume) {
    // For example, 12 becomes 10 and -1 becomes 0.
    if (volume > MAX_MASTER_VOLUME) volume = MAX_MASTER_VOLUME;
    if (volume < 0.0f) volume = 0.0f;
    if (m_soundEngine) m_soundEngine->SetListenerGain(volume);
}

// Without a sound engine the volume reads as 0.
float Game::GetMasterVolume() const { return m_soundEngine ? m_soundEngine->GetListenerGain() : 0.0f; }

void Game::SetTitle(const Core::String& title) { GetWindow()->SetTitle(title.c_str()); }

Core::String Game::GetTitle() { return GetWindow()->GetTitle(); }

void Game::SetIcon(const Core::String& path) { GetWindow()->SetIcon(path.c_str()); }

Core::String Game::GetIcon() { return GetWindow()->GetIcon(); }

Core::String Game::GetDirectory() const { return PAL::GetExecutableDirectory(); }

Core::String Game::GetExecutableName() const { return PAL::GetExecutableName(); }

Core::String Game::GetExecutableNameNoExtension() const { return StripExecutableExtension(GetExecutableName()); }

Core::String Game::StripExecutableExtension(const Core::String& name) {
    Core::String stripped = name;
    // "Game.exe" gives "Game", "Game.EXE" stays as it is, and ".exe" alone gives an empty name.
    if (stripped.EndsWith(".exe")) stripped.resize(stripped.size() - 4);
    return stripped;
}

// -------------------------------------------------------------------- assets

void Game::AddCollisionAssets(Collision2D::CollisionActor* actor) { m_collisionAssets.push_back(actor); }

void Game::DeleteCollisionAssets() {
    std::vector<Collision2D::CollisionActor*> assets;
    // The member list is empty before any actor dies; an actor added during the deletions lands in
    // it and is kept.
    assets.swap(m_collisionAssets);
    for (Collision2D::CollisionActor* actor : assets) Collision2D::DeleteCollisionActor(actor);
}


// ------------------------------------------------------------- level changes

void Game::GoToLevel(uint32_t index) {
    // Out-of-range indices and a missing factory are ignored; a later valid call overwrites the
    // pending index, so the last one before the frame starts wins.
    if (!m_levelFactory || index >= m_levelFactory->GetLevelCount()) return;
    m_pendingLevelIndex = index;
    m_levelChangePending = true;
}

void Game::GoToLevelByName(const Core::String& name) {
    uint32_t index = 0;
    // The index is used only when the name lookup succeeded.
    if (!m_levelFactory || !m_levelFactory->GetLevelIndex(name, index)) return;
    GoToLevel(index);
}

// Goes through the same queued path, so the level is rebuilt at the start of the next frame, not
// at once.
void Game::RestartLevel() { GoToLevel(m_currentLevelIndex); }

void Game::TearDownLevel() {
    // The HUD is cleared before the level ends; the collision assets are deleted last, after the
    // collision engine has been emptied.
    if (m_hud) m_hud->Clear();
    if (m_currentLevel) {
        // Held: a hook that drops the level cannot free it under the teardown.
        const Core::SmartPointer<Level> level = m_currentLevel;
        level->EndObjects();
        level->OnEnd();
        level->Unload();
        m_currentLevel.Release();
    }
    if (m_collisionEngine) m_collisionEngine->Clear();
    if (m_physicsEngine) m_physicsEngine->Reset();
    if (m_soundEngine) m_soundEngine->StopAll();
    if (GetKeyboard()) GetKeyboard()->WaitForRelease();
    if (GetMouse()) GetMouse()->Reset();
    DeleteCollisionAssets();
}

void Game::ChangeLevel() {
    // Called every frame; without a pending request it changes nothing, including the frame start.
    if (!m_levelChangePending) return;
    // A request made by an OnEnd hook during the teardown redirects the
    // change: the target is read only afterwards.
    TearDownLevel();
    m_currentLevelIndex = m_pendingLevelIndex;
    // Prototypes are reset and the id counter restarts before the new level is built, so its
    // objects are numbered from the counter's start.
    if (m_levelFactory) m_levelFactory->ResetPrototypes();
    if (m_network && m_network->IsNetworkGame()) m_network->ClearBaseNetObjects();
    GameObject::ResetIdCounter();
    if (m_levelFactory) m_currentLevel = m_levelFactory->CreateLevel(m_currentLevelIndex);
    if (m_currentLevel) m_currentLevel->OnStart();
    // A request made while the new level was built or started is lost.
    m_levelChangePending = false;
    if (m_network && m_network->IsNetworkGame() && !m_network->IsServer()) {
        KivPlayer* local = m_network->GetLocalPlayer();
        // A client without a local player reports id 0.
        const int32_t id = local ? local->GetPlayerID() : 0;
        uint8_t bytes[4];
        // The id is sent as four little-endian bytes, the same layout in which the join answer's
        // code is read.
        Core::StoreLittleInt32(bytes, id);
        // The server learns that this client has changed level.
        m_network->SendMessage(NET_MESSAGE_LEVEL_READY, bytes, 4, nullptr, true);
    }
    // Moving the frame start here keeps the teardown and build out of the next frame's dt.
    m_frameStart = Core::GetMilliseconds();
}

// Unlike ChangeLevel, builds no level, leaves the network's base objects alone and drops any
// pending level change.
void Game::ClearWorld() {
    TearDownLevel();
    if (m_levelFactory) m_levelFactory->ResetPrototypes();
    GameObject::ResetIdCounter();
    m_levelChangePending = false;
    m_frameStart = Core::GetMilliseconds();
}

}  // namespace Brimwork
