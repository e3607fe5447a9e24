// A game peer for the replicated-object tests: a small game (one level of
// two layers, base object "box") that hosts or joins a network game on
// loopback. It steps its network manager about every 5 ms (unless paused),
// runs a level update only when told, takes commands on standard input and
// reports on standard output. Needs a display (the game opens a window).
//
// Commands and answers:
//   join <port>                      -> "join <ok>"
//   ready                            -> level change (a client says LevelReady) -> "level"
//   add <name> <x> <y> [ownerId]     -> "added <owner> <number>" | "added none"
//   move <owner> <number> <x> <y>    -> "moved <ok>"
//   remove <owner> <number>          -> "removed <ok>"
//   sync <owner> <number> <x> <y>    -> a client sends its copy's state -> "synced <ok>"
//   owner <owner> <number> <newId>   -> "owner <ok>"
//   raw <type> <hex bytes>           -> reliable message of that type -> "raw <ok>"
//   pause | resume | tick            -> manual stepping; "tick" runs one send tick
//   frame                            -> one level update of 1/60 s, then "objects ..."
//   objects                          -> "objects ready=<r> n=<n> [<owner>:<number>@<x>,<y>><tx>,<ty>]..."
//   id                               -> "id <local player id>"
//   shutdown                         -> the network manager shuts down -> "shutdown <ok> objects ..."
// Arguments: server|client, then key=value: discovery, name.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "app/Engine_EngineMain.h"
#include "core/Core_CoreSystem.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "framework/Brimwork_NetObjects.h"
#include "framework/Brimwork_Sprite.h"
#include "network/Brimwork_KivNet.h"
#include "support/TestSupport_Loopback.h"

using namespace Brimwork;

// The peer builds its game itself; the engine's entry is not used.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class PeerFactory : public LevelFactory {
public:
    uint32_t GetLevelCount() override { return 1; }
    Level* CreateLevel(uint32_t) override {
        auto* level = new (__FILE__, __LINE__) Level();
        level->SetName(Core::String("arena"));
        for (int i = 0; i < 2; ++i) level->AddLayer(new (__FILE__, __LINE__) Layer(0.0f));
        // Every level registers the prototypes peers may copy.
        Core::SmartPointer<GameObject> box(new (__FILE__, __LINE__) Sprite());
        Game::GetInstance()->GetNetObjects()->AddBaseNetObject(box.Get(), Core::String("box"));
        return level;
    }
};

const Engine::ApplicationSettings PEER_SETTINGS{160, 120, 60, 0, false, false};

class PeerGame : public Game {
public:
    PeerGame() : Game(new (__FILE__, __LINE__) PeerFactory(), PEER_SETTINGS, 0) {}
};

std::string Objects(Game& game) {
    NetObjects* objects = game.GetNetObjects();
    KivPlayer* local = game.GetNetworkEngine()->GetLocalPlayer();
    std::ostringstream out;
    out << "objects ready=" << (local && local->IsReady()) << " n=" << objects->GetNetObjects().size();
    for (const auto& object : objects->GetNetObjects()) {
        NetObjectID* id = object->GetNetworkId();
        out << " " << (id ? id->GetOwnerId() : -1) << ":" << (id ? id->GetNumber() : -1) << "@"
            << object->GetPositionX() << "," << object->GetPositionY() << ">" << object->GetNetworkTargetPosition().x
            << "," << object->GetNetworkTargetPosition().y;
    }
    Level* level = game.GetCurrentLevel();
    size_t removals = 0, additions = 0;
    for (int32_t i = 0; level && i < level->GetLayersCount(); ++i) {
        removals += level->GetLayer(static_cast<uint32_t>(i))->GetPendingRemovalsCount();
        additions += level->GetLayer(static_cast<uint32_t>(i))->GetPendingAdditionsCount() +
                     static_cast<size_t>(level->GetLayer(static_cast<uint32_t>(i))->GetGameObjectsCount());
    }
    out << " inlayers=" << additions << " leaving=" << removals;
    return out.str();
}


}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Core::CoreSystem core;
    const bool server = std::string(argv[1]) == "server";
    std::map<std::string, std::string> options = {{"discovery", "3000"}, {"name", server ? "host" : "guest"}};
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        if (equals != std::string::npos) options[arg.substr(0, equals)] = arg.substr(equals + 1);
    }

    Core::SmartPointer<PeerGame> game(new (__FILE__, __LINE__) PeerGame());
    game->UpdateFrame();  // builds the level
    KivNet* net = game->GetNetworkEngine();
    NetObjects* objects = game->GetNetObjects();
    KivNetSettings settings;
    settings.localAddress = Core::String("127.0.0.1");
    settings.bindAddress = Core::String("127.0.0.1");
    settings.broadcastAddress = Core::String("127.255.255.255");
    settings.discoveryPort = static_cast<uint16_t>(std::stoi(options["discovery"]));
    net->SetSettings(settings);
    bool started = game->NetworkStart(Core::String("pyrdon-test"));
    if (server && started)
        started = game->HostNetworkGame(Core::String("game"), Core::String(std::string_view(options["name"])),
                                        Core::String(), 4);
    // Starting the network forgot the base objects: the level registers
    // them again when it is built anew.
    game->GoToLevel(0);
    game->ChangeLevel();
    Say("started " + std::to_string(started));
    if (!started) return 1;
    if (server) Say("hosted " + std::to_string(net->GetServerAddress().GetPort()));

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool paused = false;
    bool quit = false;
    std::string pending;
    auto find = [&](int owner, int number) { return objects->FindNetObject(owner, number); };
    auto command = [&](const std::string& line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "join") {
            int port = 0;
            in >> port;
            Say("join " + std::to_string(net->Join(Core::String(std::string_view(options["name"])), TestSupport::Loopback(static_cast<uint16_t>(port)),
                                                   Core::String())));
        } else if (verb == "ready") {
            game->GoToLevel(0);
            game->ChangeLevel();
            Say("level");
        } else if (verb == "add") {
            std::string name;
            float x = 0, y = 0;
            int owner = 0;
            in >> name >> x >> y >> owner;
            GameObject* base = objects->FindBaseNetObject(Core::String(std::string_view(name)));
            Core::SmartPointer<GameObject> copy(base ? dynamic_cast<GameObject*>(base->CreateInstance()) : nullptr);
            if (copy) {
                copy->SetNetworkPrototypeName(base->GetNetworkPrototypeName());
                copy->SetPositionXY(x, y);
                game->GetCurrentLevel()->GetLayer(0)->AddGameObject(copy.Get(), true,
                                                                    owner ? net->FindPlayerById(owner) : nullptr);
            }
            NetObjectID* id = copy && copy->GetLayer() ? copy->GetNetworkId() : nullptr;
            Say(id ? "added " + std::to_string(id->GetOwnerId()) + " " + std::to_string(id->GetNumber())
                   : std::string("added none"));
        } else if (verb == "move") {
            int owner = 0, number = 0;
            float x = 0, y = 0;
            in >> owner >> number >> x >> y;
            GameObject* object = find(owner, number);
            if (object) object->SetPositionXY(x, y);
            Say("moved " + std::to_string(object != nullptr));
        } else if (verb == "remove") {
            int owner = 0, number = 0;
            in >> owner >> number;
            GameObject* object = find(owner, number);
            bool done = false;
            if (object && server && object->GetLayer()) {
                object->GetLayer()->RemoveGameObject(object);
                done = true;
            } else if (object) {
                done = objects->RemoveNetObject(object) || true;
            }
            Say("removed " + std::to_string(done));
        } else if (verb == "sync") {
            int owner = 0, number = 0;
            float x = 0, y = 0;
            in >> owner >> number >> x >> y;
            GameObject* object = find(owner, number);
            if (object) object->SetPositionXY(x, y);
            Say("synced " + std::to_string(object && objects->SendObjectSync(object)));
        } else if (verb == "owner") {
            int owner = 0, number = 0, to = 0;
            in >> owner >> number >> to;
            GameObject* object = find(owner, number);
            Say("owner " + std::to_string(object && object->ChangeNetworkOwner(net->FindPlayerById(to))));
        } else if (verb == "raw") {
            int type = 0;
            std::string hex;
            in >> type >> hex;
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            Say("raw " + std::to_string(net->SendMessage(type, bytes.data(), static_cast<int32_t>(bytes.size()),
                                                         nullptr, true)));
        } else if (verb == "pause") {
            paused = true;
            Say("paused");
        } else if (verb == "resume") {
            paused = false;
            Say("resumed");
        } else if (verb == "tick") {
            // A dt above the send interval: exactly one send tick.
            net->Update(0.05f);
            Say("ticked");
        } else if (verb == "frame") {
            game->GetCurrentLevel()->UpdateLayers(1.0f / 60.0f);
            Say(Objects(*game));
        } else if (verb == "shutdown") {
            // The network ends; the level's objects are looked at after.
            const bool done = net->Shutdown();
            Say("shutdown " + std::to_string(done) + " " + Objects(*game));
        } else if (verb == "objects") {
            Say(Objects(*game));
        } else if (verb == "id") {
            KivPlayer* local = net->GetLocalPlayer();
            Say("id " + std::to_string(local ? local->GetPlayerID() : 0));
        } else if (verb == "quit") {
            quit = true;
        }
    };
    while (!quit) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 5) > 0) {
            char buffer[512];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof(buffer));
            if (count <= 0) break;
            pending.append(buffer, static_cast<size_t>(count));
            size_t end;
            while (!quit && (end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                command(line);
            }
        }
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!paused) net->Update(dt);
    }
    game->Shutdown();
    return 0;
}
