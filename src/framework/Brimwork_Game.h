#pragma once
// The framework's game: the one application of a run. It owns every engine
// (scene-graph root, collision, physics, sound, network manager, GUI root),
// the level factory, the current level and the collision assets of the
// game's sprites, and runs the fixed order of one frame. A game program
// derives its own class, hands its level factory and settings to the
// constructor and overrides the hooks from OnGameStart to OnDataMessage.

#include <cstdint>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "app/Engine_RenderingApplication.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "input/Input_KeyRecord.h"
#include "input/Input_Mouse.h"
#include "framework/Brimwork_ManagedObjects.h"
#include "network/Brimwork_KivBroadcast.h"

class LuaScript;
class SoundEngine;

namespace Collision2D {
class CollisionActor;
class CollisionEngine;
}  // namespace Collision2D
namespace Engine {
class SceneGraph;
}
namespace GUI {
class HUD;
}
namespace Physics2D {
class PhysicsEngine;
}

namespace Brimwork {

class GameObject;
class KivNet;
class KivPlayer;
class Level;
class LevelFactory;
class NetMessage;
class NetObjects;
class Sprite;

// The pending file and replay request of a game.
enum FileRequest : int32_t {
    FILE_REQUEST_NONE = 0,
    FILE_REQUEST_SAVE = 1,
    FILE_REQUEST_LOAD = 2,
    FILE_REQUEST_WRITE_REPLAY = 3,
    FILE_REQUEST_START_REPLAY = 4,
};

class Game : public Engine::RenderingApplication {
public:
    // Told the name of every step of a frame and of the shut-down just before
    // it runs, with the frame's dt (0 for the shut-down): traces and
    // profilers watch the fixed order through it.
    using StepObserver = void (*)(const char* step, float dt);

    // The number of steps of one frame.
    static constexpr int32_t FRAME_STEP_COUNT = 25;
    // The sound engine's update interval in milliseconds and its distance
    // model (inverse distance, clamped).
    static constexpr int32_t SOUND_UPDATE_INTERVAL = 30;
    static constexpr int32_t SOUND_DISTANCE_MODEL = 2;
    // The master volume's range.
    static constexpr float MAX_MASTER_VOLUME = 10.0f;

    // Builds the engines in their fixed order; no level exists until the
    // first frame. A start index not below the level count starts level 0.
    Game(LevelFactory* levelFactory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The one game, or null.
    static Game* GetInstance();
    static void SetStepObserver(StepObserver observer);

    LuaScript* GetScriptEngine() override { return m_script; }
    int32_t PushToLua(lua_State* state) override;

    // Once per main-loop iteration: the first frame creates and starts the
    // level; every later frame runs the world with the previous iteration's
    // duration as dt (nothing at all when it is 0).
    void UpdateFrame() override;
    // Ends the level and deletes every engine, once, after the main loop.
    void Shutdown() override;
    // The fixed order of one frame.
    void UpdateWorld(float dt);

    // ------------------------------------------------------------ the hooks
    virtual void OnGameStart() {}
    virtual void OnGameEnd() {}
    virtual void OnPreUpdate(float dt) { (void)dt; }
    // Asked by the contact builder for every contact point of a body's
    // object: sprite owns the body, other is the other object or null for
    // static geometry. The outputs come preset to 0.3 and 0.5; false drops
    // the point. Setting oneSidedContact makes a contact between two objects
    // act on sprite's body only. The default leaves the outputs and accepts.
    virtual bool OnSpriteContact(GameObject* sprite, GameObject* other, float& restitution, float& friction);
    virtual void OnPostCollision(float dt) { (void)dt; }
    virtual bool OnPlayerJoinRequest(KivPlayer* player) {
        (void)player;
        return true;
    }
    virtual void OnSessionRefused(int32_t code) { (void)code; }
    virtual void OnSessionJoined() {}
    virtual void OnSessionHosted() {}
    virtual void OnSessionLost() {}
    virtual void OnPlayerJoined(KivPlayer* player) { (void)player; }
    virtual void OnPlayerLeft(KivPlayer* player) { (void)player; }
    virtual void OnTextMessage(KivPlayer* sender, const Core::String& text) {
        (void)sender;
        (void)text;
    }
    virtual void OnDataMessage(KivPlayer* sender, int32_t type, int32_t size, const uint8_t* data) {
        (void)sender;
        (void)type;
        (void)size;
        (void)data;
    }

    // The network manager's event callback: each event's code goes to its
    // hook; false only without a game, or when the join-request hook refuses.
    static bool OnNetworkEvent(NetMessage* message);

    // ------------------------------------------------------------- engines
    Collision2D::CollisionEngine* GetCollisionEngine() const { return m_collisionEngine; }
    Physics2D::PhysicsEngine* GetPhysicsEngine() const { return m_physicsEngine; }
    SoundEngine* GetSoundEngine() const { return m_soundEngine; }
    KivNet* GetNetworkEngine() const { return m_network; }
    // The replicated objects of a network game (registered with the
    // network manager as its object handler).
    NetObjects* GetNetObjects() const { return m_netObjects; }
    Engine::SceneGraph* GetSceneGraph() const { return m_sceneGraph.Get(); }
    GUI::HUD* GetHUD() const { return m_hud; }
    LevelFactory* GetLevelFactory() const { return m_levelFactory.Get(); }
    Level* GetCurrentLevel() const { return m_currentLevel.Get(); }
    uint32_t GetCurrentLevelIndex() const { return m_currentLevelIndex; }
    uint32_t GetStartLevelIndex() const { return m_startLevelIndex; }
    int32_t GetResolutionWidth() const { return m_resolutionWidth; }
    int32_t GetResolutionHeight() const { return m_resolutionHeight; }

    // ----------------------------------------------------- settings and names
    // Clamped to 0..10, then the listener gain.
    void SetMasterVolume(float volume);
    float GetMasterVolume() const;
    void SetTitle(const Core::String& title);
    Core::String GetTitle();
    void SetIcon(const Core::String& path);
    Core::String GetIcon();
    // The executable's directory, without a trailing separator: the base of
    // every framework path.
    Core::String GetDirectory() const;
    Core::String GetExecutableName() const;
    // Without a trailing ".exe" (exact case).
    Core::String GetExecutableNameNoExtension() const;
    static Core::String StripExecutableExtension(const Core::String& name);

    // -------------------------------------------------------------- assets
    // The game owns the actor from then on.
    void AddCollisionAssets(Collision2D::CollisionActor* actor);
    std::vector<Collision2D::CollisionActor*> GetCollisionAssets() const { return m_collisionAssets; }
    // Deletes every actor with its animations and frames and empties the list.
    void DeleteCollisionAssets();
    // Kept without a reference and deleted at shut-down, before the engines.
    void AddManagedObject(Core::Object* object, const Core::String& name) { m_managedObjects.Add(object, name); }
    const ManagedObjects& GetManagedObjects() const { return m_managedObjects; }

    // --------------------------------------------------- sessions on the net
    // The sessions of this game heard of on the network, rebuilt each frame.
    void RefreshOnlineSessions();
    const std::vector<KivBroadcast>& GetOnlineSessions() const { return m_onlineSessions; }

    // ----------------------------------------- requests carried out next frame
    void ProcessReplayWrite();
    void ProcessReplayRead();
    void ProcessFileRequests();
    // Level changes are requests carried out at the start of the next frame;
    // the last request before then wins. An index at or above the level
    // count, or a name no level has (exact case), changes nothing.
    void GoToLevel(uint32_t index);
    void GoToLevelByName(const Core::String& name);
    // Tears the current level down and builds it anew.
    void RestartLevel();
    // Carries out a pending level change: the old level ends and goes, the
    // engines and input are reset, object ids restart at 0, the new level is
    // built and started.
    void ChangeLevel();
    // The same teardown without a new level, before a saved game is read.
    void ClearWorld();
    // Feeds the next recorded frame's input and its frame time.
    void PlayReplayFrame(float& dt);
    void RecordReplayFrame(float dt);
    bool IsReplaying() const { return m_replaying; }
    int32_t GetReplayFrameIndex() const { return m_replayFrameIndex; }
    bool IsLevelChangePending() const { return m_levelChangePending; }
    uint32_t GetPendingLevelIndex() const { return m_pendingLevelIndex; }
    bool IsRecording() const { return m_recording; }

    // The physics engine's contact builder: this frame's contacts from the
    // collision results.
    static void BuildContacts(Physics2D::PhysicsEngine* engine, void* data);

    // The one-way contact flag of the contact builder.
    static uint8_t oneSidedContact;

    // ------------------------------------------------ saved games and replays
    // The folder of saved games and replays, beside the executable; the
    // program never creates it.
    static constexpr const char* SAVES_FOLDER = "\\Saves";
    // Caps of one replay record's change lists: a keyboard has 256 keys, a
    // mouse three buttons.
    static constexpr int32_t MAX_REPLAY_KEYS = 256;
    static constexpr int32_t MAX_REPLAY_BUTTONS = 3;
    // The name under which the state before a playback is kept.
    static constexpr const char* REPLAY_START_SAVE = "gameSaved_OnReplayStart";

    // One recorded frame of input: the devices' change exports and the
    // frame's dt. The lists are empty when their flag is false.
    struct ReplayFrame {
        bool keyboardChanged = false;
        bool mouseChanged = false;
        Input::MouseChangeRecord mouse;
        std::vector<uint8_t> keys;
        std::vector<Input::KeyRecord> keyStates;
        std::vector<uint8_t> buttons;
        std::vector<Input::KeyRecord> buttonStates;
        float dt = 0.0f;
    };

    // The whole game state as one stream: collision assets and engine, the
    // level with its layers and objects, the game's own values, the GUI
    // root, the listener camera, the object-id counter and the physics
    // engine.
    void Save(Core::File& file) override;
    // Reads what Save wrote into a cleared world (ClearWorld first). A
    // damaged stream fails and leaves the world cleared: no level, empty
    // engines, the physics engine kept.
    void Load(Core::File& file) override;
    // The same, answering whether the state was restored.
    bool LoadSavedGame(Core::File& file);

    // Requests carried out at the start of the next frame; a new one
    // replaces a pending one. Refused in a network game, and for a name
    // that is not a bare file name of the saves folder.
    void RequestSave(const Core::String& name);
    void RequestLoad(const Core::String& name);
    void StartReplayRecording(const Core::String& name);
    void StopReplayRecording();
    void StartReplay(const Core::String& name);
    void EndReplay();
    int32_t GetFileRequest() const { return m_fileRequest; }

    // The replay data file: every recorded frame but the last.
    void WriteReplayData(Core::File& file);
    // Appends the records of a data file; false, with the whole records read
    // before the damage kept, when the file is damaged or cut short.
    bool ReadReplayData(Core::File& file);
    const std::vector<ReplayFrame>& GetReplayFrames() const { return m_replayFrames; }
    // Frees the recorded frames.
    void ClearReplayFrames() { m_replayFrames.clear(); }

    // -------------------------------------------- e2e
    // The bytes of a replay data file for the first count records, and the
    // records of such a file appended to a list (false as ReadReplayData
    // answers): the one form, shared with the tools that write replays from
    // input scripts without a game.
    static void WriteReplayRecords(Core::File& file, const ReplayFrame* frames, size_t count);
    static bool ReadReplayRecords(Core::File& file, std::vector<ReplayFrame>& frames);

    // The files of the saves folder (sorted by name), the replays among
    // them (names without their data suffix) and the saved games.
    void ListSaveFiles(std::vector<Core::String>& list) const;
    void ListSavedGames(std::vector<Core::String>& list) const;
    void ListReplayFiles(std::vector<Core::String>& list) const;
    // The path of a file of the saves folder; false for a name that is not
    // a bare file name (empty, ".", "..", or holding a separator) and for
    // the temporary name of a save under way.
    bool GetSavePath(const Core::String& name, Core::String& path) const;

    // ------------------------------------------------ network games and script rows
    // The network step's settings handed to every start of the network
    // manager; sessions are broadcast on the port of its settings (3000
    // unless set otherwise).
    static constexpr int32_t NETWORK_DISPATCH_TIME_LIMIT = 5;
    static constexpr int32_t NETWORK_DISPATCH_IDLE_LIMIT = 3;
    static constexpr int32_t NETWORK_SENDS_PER_SECOND = 60;
    // Restarts the network manager as a client that listens for sessions of
    // this game (networkId, the game's name on the network); true when it runs.
    bool NetworkStart(const Core::String& networkId);
    // Hosts a session; needs a network manager started before (NetworkStart),
    // false otherwise or when the start or the hosting fails.
    bool HostNetworkGame(const Core::String& sessionName, const Core::String& playerName,
                         const Core::String& password, int32_t maxPlayers);

    // The rows of the "Game" script table, in table order. Argument 1 is the
    // first argument after the game.
    int32_t LuaObjectFunction(lua_State* state);
    int32_t LuaSetTitle(lua_State* state);
    int32_t LuaGetTitle(lua_State* state);
    int32_t LuaSetIcon(lua_State* state);
    int32_t LuaGetIcon(lua_State* state);
    int32_t LuaGetDirectory(lua_State* state);
    int32_t LuaGetExecutableName(lua_State* state);
    int32_t LuaGetExecutableNameNoExtension(lua_State* state);
    int32_t LuaGetCurrentLevel(lua_State* state);
    int32_t LuaGetCurrentLevelIndex(lua_State* state);
    int32_t LuaGetLevelsCount(lua_State* state);
    int32_t LuaGoToLevel(lua_State* state);
    int32_t LuaGoToNextLevel(lua_State* state);
    int32_t LuaGoToPreviousLevel(lua_State* state);
    int32_t LuaGoToLastLevel(lua_State* state);
    int32_t LuaGoToFirstLevel(lua_State* state);
    int32_t LuaGoToStartingLevel(lua_State* state);
    int32_t LuaRestartLevel(lua_State* state);
    int32_t LuaSave(lua_State* state);
    int32_t LuaLoad(lua_State* state);
    int32_t LuaGetCollisionEngine(lua_State* state);
    int32_t LuaGetPhysicsEngine(lua_State* state);
    int32_t LuaGetSoundEngine(lua_State* state);
    int32_t LuaGetNetworkEngine(lua_State* state);
    int32_t LuaGetSceneGraph(lua_State* state);
    int32_t LuaSetMasterVolume(lua_State* state);
    int32_t LuaGetMasterVolume(lua_State* state);
    int32_t LuaGetResolutionWidth(lua_State* state);
    int32_t LuaGetResolutionHeight(lua_State* state);
    int32_t LuaAddCollisionAssets(lua_State* state);
    int32_t LuaGetCollisionAssets(lua_State* state);
    int32_t LuaNetworkStart(lua_State* state);
    int32_t LuaNetworkShutdown(lua_State* state);
    int32_t LuaHostNetworkGame(lua_State* state);
    int32_t LuaJoinNetworkGame(lua_State* state);
    int32_t LuaIsNetworkGame(lua_State* state);
    int32_t LuaIsServer(lua_State* state);
    int32_t LuaGetOnlineSessionsCount(lua_State* state);
    int32_t LuaGetOnlineSession(lua_State* state);
    int32_t LuaReplayRecordingStart(lua_State* state);
    int32_t LuaReplayRecordingStop(lua_State* state);
    int32_t LuaReplayStart(lua_State* state);
    int32_t LuaReplayStop(lua_State* state);
    int32_t LuaSetDesiredFrameRate(lua_State* state);
    int32_t LuaLockFrameRate(lua_State* state);
    int32_t LuaIsFrameRateLocked(lua_State* state);
    int32_t LuaGetDesiredFrameRate(lua_State* state);
    int32_t LuaGetCurrentFrameRate(lua_State* state);
    int32_t LuaGetKeyboard(lua_State* state);
    int32_t LuaGetMouse(lua_State* state);
    int32_t LuaSetVSync(lua_State* state);
    int32_t LuaIsVSync(lua_State* state);
    int32_t LuaToggleFullScreen(lua_State* state);
    int32_t LuaIsFullScreen(lua_State* state);
    int32_t LuaAutoToggleFullScreen(lua_State* state);
    int32_t LuaExit(lua_State* state);
    int32_t LuaGetReplayFiles(lua_State* state);
    int32_t LuaGetSavedGames(lua_State* state);
    int32_t LuaSetOneWayCollision(lua_State* state);
    int32_t LuaAddManagedObject(lua_State* state);

private:
    struct FrameStep {
        const char* name;
        void (Game::*run)(float& dt);
    };
    static const FrameStep s_frameSteps[FRAME_STEP_COUNT];

    void StepReplayWrite(float& dt);
    void StepReplayRead(float& dt);
    void StepFileRequests(float& dt);
    void StepClearFileRequest(float& dt);
    void StepChangeLevel(float& dt);
    void StepMouse(float& dt);
    void StepKeyboard(float& dt);
    void StepPlayReplay(float& dt);
    void StepGui(float& dt);
    void StepRecordReplay(float& dt);
    void StepPreUpdate(float& dt);
    void StepUpdateLayers(float& dt);
    void StepPostUpdateLayers(float& dt);
    void StepLateUpdateLayers(float& dt);
    void StepPhysics(float& dt);
    void StepCollision(float& dt);
    void StepPostCollision(float& dt);
    void StepPhysicsPostCollision(float& dt);
    void StepNetwork(float& dt);
    void StepOnlineSessions(float& dt);
    void StepTransforms(float& dt);
    void StepSceneGraph(float& dt);
    void StepClearScreen(float& dt);
    void StepRender(float& dt);
    void StepFlushRenderQueue(float& dt);

    // The teardown a level change and ClearWorld share, from the GUI root to
    // the collision assets.
    void TearDownLevel();
    // Tells the observer, when there is one.
    static void Observe(const char* step, float dt);
    // Deletes every engine still held.
    void DeleteEngines();

    LuaScript* m_script = nullptr;
    ManagedObjects m_managedObjects;
    Core::SmartPointer<LevelFactory> m_levelFactory;
    std::vector<KivBroadcast> m_onlineSessions;
    Core::SmartPointer<Engine::SceneGraph> m_sceneGraph;
    Collision2D::CollisionEngine* m_collisionEngine = nullptr;
    Physics2D::PhysicsEngine* m_physicsEngine = nullptr;
    SoundEngine* m_soundEngine = nullptr;
    KivNet* m_network = nullptr;
    NetObjects* m_netObjects = nullptr;
    Core::SmartPointer<Level> m_currentLevel;
    double m_frameStart = 0.0;
    double m_frameDuration = 0.0;
    int32_t m_resolutionWidth = 0;
    int32_t m_resolutionHeight = 0;
    uint32_t m_currentLevelIndex = 0;
    uint32_t m_startLevelIndex = 0;
    uint32_t m_pendingLevelIndex = 0;
    bool m_levelChangePending = false;
    int32_t m_fileRequest = FILE_REQUEST_NONE;
    Core::String m_savePath;
    Core::String m_loadPath;
    std::vector<Collision2D::CollisionActor*> m_collisionAssets;
    bool m_recording = false;
    bool m_replaying = false;
    Core::String m_replayPath;
    int32_t m_replayFrameIndex = 0;
    GUI::HUD* m_hud = nullptr;
    // The first frame creates the level; later frames never do.
    bool m_started = false;
    bool m_shutDown = false;

    // ------------------------------------------------ saved games and replays
    // Clears the world and reads a saved game into it; when the read fails,
    // says so on standard error and builds the level that was running (the
    // start level when none was) so that play goes on. Answers whether the
    // saved game was restored.
    bool RestoreSavedGame(Core::File& file, const Core::String& path);
    // Saves the game to the path, replacing the file there whole or not at
    // all; a failure is said on standard error, the file named as what.
    bool WriteSavedGame(const Core::String& path, const char* what);
    // The start state of the recording under way: saved, as its first
    // frame begins, into memory, and written with the replay's data when
    // the recording stops, so that the replay of that name stays whole
    // until then.
    void KeepReplayStart();
    void DropReplayStart();
    bool m_replayStartPending = false;  // the pending save is the recording's start
    bool m_replayStartKept = false;
    Core::String m_replayStartPath;
    std::vector<uint8_t> m_replayStartState;
    // Gives the loaded engine's bodies their callbacks and their owners again:
    // the live and the waiting objects of the level, by body id.
    void RelinkBodies();
    std::vector<ReplayFrame> m_replayFrames;
};

}  // namespace Brimwork
