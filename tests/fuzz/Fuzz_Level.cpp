// Levels read by object reference, as a saved game holds them: their layers
// with the objects' name index, id map and pending lists, their viewports
// and jukebox. A level that loads runs a few frames of its passes and is
// unloaded. The seeds are levels written by the level's own Save.

#include "fuzz/Fuzz_Harness.h"

#include <string>
#include <vector>

#include "app/Engine_EngineMain.h"
#include "core/Core_File.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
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
    for (const char* word : {"Brimwork::Level", "Brimwork::Layer", "Brimwork::GameObject", "Brimwork::Viewport",
                             "Brimwork::JukeBox", "Brimwork::Playlist"})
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
