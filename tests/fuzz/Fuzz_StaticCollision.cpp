// Per-layer static collision files: the input is written to a scratch file
// and read into a layer of a real game's collision engine; the shapes it
// added are checked against what the file could hold, written out with the
// engine's block, and cleared for the next input. The seeds come from a
// small writer of the format, with LF and CR LF lines and spaces before the
// separators.

#include "fuzz/Fuzz_Harness.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "app/Engine_EngineMain.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionLayer.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

struct Segment {
    float x1, y1, x2, y2, z;
    unsigned id;
};
struct Circle {
    float x, y, r, z;
    unsigned id;
};

// The file's text: label, count, records, label, count, records.
std::string Write(const std::vector<Segment>& segments, const std::vector<Circle>& circles, const std::string& eol,
                  const std::string& beforeSeparator) {
    const std::string c = beforeSeparator + ",";
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    std::string out = "Segments " + std::to_string(segments.size()) + eol;
    for (const Segment& s : segments)
        out += number(s.x1) + c + number(s.y1) + c + number(s.x2) + c + number(s.y2) + c + number(s.z) + c +
               std::to_string(s.id) + eol;
    out += "Circles " + std::to_string(circles.size()) + eol;
    for (const Circle& k : circles)
        out += number(k.x) + c + number(k.y) + c + number(k.r) + c + number(k.z) + c + std::to_string(k.id) + eol;
    return out;
}

void AddText(Fuzz::Seeds& seeds, const char* name, const std::string& text) {
    seeds.Add(name, text.data(), text.size());
}

Brimwork::Game* g_game = nullptr;
Brimwork::Layer* g_layer = nullptr;

}  // namespace

void FuzzInitialize() {
    // The game's window on SDL's offscreen driver: no display needed.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_game = new Brimwork::Game(nullptr, Engine::ApplicationSettings{64, 64, 60, 0, false, false}, 0);
    g_game->AddReference();  // held for the whole process
    g_layer = new Brimwork::Layer(0.0f);
    g_layer->AddReference();
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const std::vector<Segment> floor{{0, 600, 1280, 600, 1, 7}};
    const std::vector<Segment> room{{0, 0, 640, 0, 0, 0}, {640, 0, 640, 480, 0, 1}, {640, 480, 0, 480, 2.7f, 1},
                                    {0, 480, 0, 0, -1, 1}};
    const std::vector<Circle> rocks{{640, 300, 25, 1, 8}, {-12.5f, 3e3f, 0.5f, 255, 4000000000u}};
    AddText(seeds, "empty", Write({}, {}, "\n", ""));
    AddText(seeds, "floor", Write(floor, rocks, "\n", ""));
    AddText(seeds, "room-crlf", Write(room, {}, "\r\n", ""));
    AddText(seeds, "room-spaces", Write(room, rocks, "\r\n", " \t"));
    AddText(seeds, "one-line", Write(floor, rocks, " ", ""));
    for (const char* word : {"Segments", "Circles", ",", " ,", "\r\n", "e+30", "-", ".", "255", "256", "2000000000",
                             "4294967296"})
        seeds.AddWord(word);
}

void FuzzOne(const uint8_t* data, size_t size) {
    const std::string path = Fuzz::WriteScratchFile("level0_layer0.txt", data, size);
    g_layer->ReadStaticCollisionFile(Core::String(path));

    Collision2D::CollisionEngine* engine = g_game->GetCollisionEngine();
    Collision2D::CollisionLayer* shapes = engine->GetLayer(g_layer->GetCollisionId());
    // Every shape came from a record of at least nine characters.
    const int64_t added =
        static_cast<int64_t>(shapes->staticLineSegments.count - 1) + (shapes->staticCircles.count - 1);
    if (added * 9 > static_cast<int64_t>(size)) std::abort();
    Core::MemoryFile block;
    engine->Save(block);
    engine->ClearStaticObjects(g_layer->GetCollisionId());
}
