// A network peer for the two-process tests: runs the game's network manager
// as a server or a client on loopback, steps it about every 5 ms, takes
// commands on standard input (one a line) and reports on standard output:
//   "started <ok>", "browsing <port>" (a client: where it hears broadcasts),
//   "hosted <port>", "join <ok>", "shutdown <ok>",
//   "event <name> ..." for each game event, "found <port> <name> <players>
//   <max>" and "lost <port> <ms>" as the found-session list changes, and the
//   answers to "players", "roles" and "groups".
// Arguments: server|client, then key=value settings: local, bind, broadcast,
// discovery, name, session, password, max, timeout (join time-out, ms). A
// client given discovery=0 hears broadcasts on a port the system picks for
// it, which no other program can hold: it reports that port.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "core/Core_CoreSystem.h"
#include "network/Brimwork_KivNet.h"
#include "network/Network_Kiv_Session.h"

using namespace Brimwork;

namespace {

// Set only by the "refuse" command and read only by OnEvent, where it decides the answer to a join
// request.
bool g_refuse = false;

// The line is flushed at once so that the test reading this pipe sees each report as it is made,
// not when the output buffer fills.
void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// A null player prints as "none"; the flags print as 0 or 1, since the stream is not set to print
// bools as words.
std::string PlayerText(const KivPlayer* player) {
    if (!player) return "none";
    std::ostringstream out;
    out << player->GetPlayerID() << " " << player->GetName() << " host=" << player->IsHost()
        << " local=" << player->IsLocal() << " port=" << player->GetAddress().GetPort();
    return out.str();
}

// The names are picked by message->kind, so their order has to follow the numbering of the event
// kinds. Only a join request gets a false return, and only while refusing is on; every other event
// returns true.
bool OnEvent(NetMessage* message) {
    static const char* const kNames[] = {"SessionHosted", "SessionJoined", "JoinRequest", "JoinAnswer",  "PlayerJoined",
                                         "PlayerLeft",    "TextReceived",  "DataReceived", "SessionLost"};
    std::ostringstream out;
    out << "event " << kNames[message->kind];
    switch (message->kind) {
    case NET_EVENT_JOIN_REQUEST:
    case NET_EVENT_PLAYER_JOINED:
    case NET_EVENT_PLAYER_LEFT: out << " " << PlayerText(static_cast<NetPlayerMessage*>(message)->player); break;
    case NET_EVENT_JOIN_ANSWER: {
        auto* data = static_cast<NetDataMessage*>(message);
        // The answer is four bytes, low byte first, the order PutInt writes: bytes 05 00 00 00
        // print as 5.
        out << " " << static_cast<int32_t>(data->data[0] | data->data[1] << 8 | data->data[2] << 16 | data->data[3] << 24);
        break;
    }
    case NET_EVENT_TEXT_RECEIVED: {
        auto* text = static_cast<NetTextMessage*>(message);
        // A text without a sender prints -1 as the sender's id.
        out << " " << (text->sender ? text->sender->GetPlayerID() : -1) << " " << text->text;
        break;
    }
    default: break;
    }
    Say(out.str());
    return message->kind == NET_EVENT_JOIN_REQUEST ? !g_refuse : true;
}

Network::Address Loopback(int port) {
    Network::Address address;
    address.SetIPv4(0x7F000001u);
    address.SetPort(static_cast<uint16_t>(port));
    address.UpdateText();
    return address;
}

// The first word picks the command; a line whose first word matches no command is skipped without
// any output.
void Command(KivNet& net, std::map<std::string, std::string>& options, const std::string& line, bool& quit) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    // The rest of the line, leading blanks skipped, becomes the text, so a text may hold spaces.
    auto text = [&] {
        std::getline(in >> std::ws, rest);
        return Core::String(std::string_view(rest));
    };
    if (verb == "join") {
        int port = 0;
        std::string password;
        in >> port >> password;
        // The player name is the peer's own "name" setting; with no password word, an empty
        // password is sent.
        Say("join " + std::to_string(net.Join(Core::String(std::string_view(options["name"])), Loopback(port),
                                              Core::String(std::string_view(password)))));
    } else if (verb == "text") {
        Say("sent " + std::to_string(net.SendTextMessage(true, text(), false)));
    } else if (verb == "textto") {
        int id = 0;
        in >> id;
        Say("sent " + std::to_string(net.SendTextMessageToPlayer(true, text(), net.FindPlayerById(id), false)));
    } else if (verb == "group") {
        std::string name;
        in >> name;
        // Player ids are read until the first word that is not a number; the reply gives the
        // group's id and then what CreateGroup returned.
        Core::SmartPointer<KivGroup> group(new KivGroup(Core::String(std::string_view(name)), nullptr));
        int id = 0;
        while (in >> id) group->AddPlayer(net.FindPlayerById(id));
        Say("group " + std::to_string(group->GetGroupId()) + " " + std::to_string(net.CreateGroup(group.Get())));
    } else if (verb == "textgroup") {
        int id = 0;
        in >> id;
        Say("sent " + std::to_string(net.SendTextMessage(true, text(), net.FindGroupById(id, nullptr), false)));
    } else if (verb == "refuse") {
        int refuse = 0;
        in >> refuse;
        g_refuse = refuse != 0;
        Say("refuse " + std::to_string(refuse));
    } else if (verb == "players") {
        std::string list = "players";
        // Each player is printed in brackets, in the order the player list holds them.
        for (KivPlayer* player : net.GetAllPlayers()->GetPlayers()) list += " [" + PlayerText(player) + "]";
        Say(list);
    } else if (verb == "roles") {
        Say("roles network=" + std::to_string(net.IsNetworkGame()) + " server=" + std::to_string(net.IsServer()));
    } else if (verb == "groups") {
        Say("groups " + std::to_string(net.GetGroups().size()));
    } else if (verb == "shutdown") {
        Say("shutdown " + std::to_string(net.Shutdown()));
    } else if (verb == "quit") {
        quit = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // With no role argument the peer ends with status 2; any role other than "server" makes a
    // client.
    if (argc < 2) return 2;
    Core::CoreSystem core;
    const bool server = std::string(argv[1]) == "server";
    std::map<std::string, std::string> options = {{"local", "127.0.0.1"}, {"bind", "127.0.0.1"},
                                                  {"broadcast", "127.255.255.255"},
                                                  {"discovery", "3000"},  {"name", server ? "host" : "guest"},
                                                  {"session", "game"},    {"password", ""},
                                                  {"max", "4"},           {"timeout", "5000"}};
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        // An argument without '=' is ignored, and a later key=value replaces an earlier one or the
        // default.
        if (equals != std::string::npos) options[arg.substr(0, equals)] = arg.substr(equals + 1);
    }

    KivNet net;
    KivNetSettings settings;
    settings.localAddress = Core::String(std::string_view(options["local"]));
    settings.bindAddress = Core::String(std::string_view(options["bind"]));
    settings.broadcastAddress = Core::String(std::string_view(options["broadcast"]));
    settings.discoveryPort = static_cast<uint16_t>(std::stoi(options["discovery"]));
    settings.joinTimeoutMs = std::stoi(options["timeout"]);
    net.SetSettings(settings);
    net.SetNetworkId(Core::String("pyrdon-test"));

    const bool started = net.Start(server, &OnEvent, Core::String(std::string_view(options["session"])),
                                   Core::String(std::string_view(options["password"])), 5, 3, 60,
                                   settings.discoveryPort, 0);
    Say("started " + std::to_string(started));
    if (!started) return 1;
    if (!server) {
        Network::Address browsing;
        // The client reports the port its discovery socket holds, so with discovery=0 the test
        // learns the port the system picked.
        net.GetSession()->GetLocalAddress(KIVNET_SOCKET_DISCOVERY, browsing);
        Say("browsing " + std::to_string(browsing.GetPort()));
    }
    if (server) {
        if (!net.Host(Core::String(std::string_view(options["name"])), std::stoi(options["max"]), 1, 0.25f)) {
            Say("hosted 0");
            return 1;
        }
        // The reported port is the one the server listens on, which a client's "join <port>"
        // command then names.
        Say("hosted " + std::to_string(net.GetServerAddress().GetPort()));
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    std::map<uint16_t, Clock::time_point> heard;
    std::string pending;
    bool quit = false;
    while (!quit) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Waiting at most 5 ms for input paces the loop: with no input, each pass steps the
        // network about every 5 ms.
        if (poll(&input, 1, 5) > 0) {
            char buffer[512];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof(buffer));
            // A read of 0 means standard input reached its end, so the peer shuts down as if told
            // to quit.
            if (count <= 0) break;  // the test went away
            pending.append(buffer, static_cast<size_t>(count));
            size_t end;
            // Only complete lines are run; a partial line stays in `pending` until its newline
            // arrives. Lines after a "quit" are not run.
            while (!quit && (end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                Command(net, options, line, quit);
            }
        }
        const auto now = Clock::now();
        // The step time is in seconds, so a 5 ms pass gives dt of about 0.005.
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        net.UpdatePlayerMice(dt);
        net.Update(dt);

        // `listed` holds this step's found sessions by port and `heard` holds the previous step's.
        // A port that is new this step prints "found", and one that has gone prints "lost". Two
        // sessions on one port would count as one.
        std::map<uint16_t, Clock::time_point> listed;
        for (const KivBroadcast& found : net.GetFoundSessions()) {
            const uint16_t port = found.GetAddress().GetPort();
            listed[port] = now;
            if (!heard.count(port))
                Say("found " + std::to_string(port) + " " + found.GetHostName().ToStd() + " " +
                    std::to_string(found.GetPlayers()) + " " + std::to_string(found.GetMaxPlayers()));
        }
        for (const auto& [port, since] : heard)
            if (!listed.count(port)) Say("lost " + std::to_string(port));
        heard = listed;
    }
    // Shutdown runs after the loop whether it ended by "quit" or by the end of input, even if
    // "shutdown" was already given.
    net.Shutdown();
    return 0;
}
