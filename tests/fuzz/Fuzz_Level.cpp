// Levels read by object reference, as a saved game holds them: their layers
// with the objects' name index, id map and pending lists, their viewports
// and jukebox. A level that loads runs a few frames of its passes and is
// unloaded. The seeds are levels written by the level's own Save, one of
// them naming a script that is not there.

#include "fuzz/Fuzz_Harness.h"

#include <string>
#include <vector>

#include "app/Engine_EngineMain.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Line.h"
#include "framework/Brimwork_Viewport.h"

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

Core::SmartPointer<Brimwork::Level> MakeLevel(int layers, int objects) {
    Core::SmartPointer<Brimwork::Level> level(new Brimwork::Level());
    level->SetName("seed");
    level->SetClearBackBuffer(true);
    for (int i = 0; i < layers; ++i) {
        auto* layer = new Brimwork::Layer(static_cast<float>(i));
        layer->SetName(i == 0 ? "back" : "front");
        level->AddLayer(layer);
        for (int k = 0; k < objects; ++k) {
            auto* object = new Brimwork::GameObject();
            object->SetName(k % 2 ? "odd" : "even");
            layer->AddGameObject(object);
        }
        layer->Update(0.0f);
        std::vector<Brimwork::GameObject*> live;
        layer->GetGameObjects(live);
        if (!live.empty()) layer->RemoveGameObject(live.front());
        layer->AddGameObject(new Brimwork::GameObject());
    }
    level->AddViewport(new Brimwork::Viewport());
    // Playlists without music: no sound engine runs here, so no file loads.
    auto* jukeBox = new Brimwork::JukeBox();
    jukeBox->CreatePlaylist("Default");
    jukeBox->CreatePlaylist("Mix");
    level->SetJukeBox(jukeBox);
    return level;
}

// A level drawn through a camera of its own, with a circle and a line, and
// a second viewport without a camera.
Core::SmartPointer<Brimwork::Level> MakeDrawnLevel() {
    Core::SmartPointer<Brimwork::Level> level(new Brimwork::Level());
    level->SetName("drawn");
    auto* layer = new Brimwork::Layer(0.0f);
    level->AddLayer(layer);
    auto* camera = new Brimwork::Camera(60.0f);
    camera->SetPositionXY(5.0f, 6.0f);
    layer->AddGameObject(camera);
    layer->AddGameObject(new Brimwork::Circle(12.0f));
    layer->AddGameObject(new Brimwork::Line(Math::Vector2D(1.0f, 2.0f), Math::Vector2D(3.0f, 4.0f)));
    layer->Update(0.0f);
    auto* viewport = new Brimwork::Viewport(0, 0, 640, 480);
    viewport->SetName("main");
    viewport->SetCamera(camera);
    level->AddViewport(viewport);
    level->AddViewport(new Brimwork::Viewport(640, 0, 640, 480));
    return level;
}

}  // namespace

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const int shapes[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}};
    for (const auto& shape : shapes) {
        Core::SmartPointer<Brimwork::Level> level = MakeLevel(shape[0], shape[1]);
        Core::MemoryFile file;
        file.WriteObject(level.Get());
        seeds.Add("level-" + std::to_string(shape[0]) + "x" + std::to_string(shape[1]), file);
        level->Unload();
    }
    {
        Core::SmartPointer<Brimwork::Level> level = MakeDrawnLevel();
        Core::MemoryFile file;
        file.WriteObject(level.Get());
        seeds.Add("level-drawn", file);
        level->Unload();
    }
    {
        // A level naming a script that is not there: loading it asks for the
        // script error box.
        Core::SmartPointer<Brimwork::Level> level = MakeLevel(1, 1);
        level->SetScriptName("missing.lua");
        level->AttachScript();
        Core::MemoryFile file;
        file.WriteObject(level.Get());
        seeds.Add("level-missing-script", file);
        level->Unload();
    }
    for (const char* word : {"Brimwork::Level", "Brimwork::Layer", "Brimwork::GameObject", "Brimwork::Viewport",
                             "Brimwork::JukeBox", "Brimwork::Playlist", "Brimwork::Camera", "Brimwork::Circle",
                             "Brimwork::Line"})
        seeds.AddWord(word);
}

void FuzzOne(const uint8_t* data, size_t size) {
    Core::MemoryFile in(data, static_cast<int32_t>(size));
    Core::SmartPointer<Brimwork::Level> level;
    Core::ReadObjectPointer(in, level);
    if (!level) return;
    for (int frame = 0; frame < 3; ++frame) {
        level->UpdateLayers(0.016f);
        level->PostUpdateLayers(0.016f);
        level->LateUpdateLayers(0.016f);
        level->UpdateTransforms();
    }
    level->EndObjects();
    level->Unload();
}
