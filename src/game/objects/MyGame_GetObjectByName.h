#pragma once
// How the game's objects find one another: by object name and class, in the
// current level, layer by layer (the heads-up layer first), and within a
// layer in the order the objects took the name. Objects of that name but of
// another class are passed over, so one name may serve several classes.

#include <vector>

#include "core/Core_String.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"

template <class T>
T* GetObjectByName(const Core::String& name) {
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (!level) return nullptr;
    std::vector<Brimwork::GameObject*> named;
    const auto count = static_cast<uint32_t>(level->GetLayersCount());
    for (uint32_t i = 0; i < count; ++i) {
        const Brimwork::Layer* layer = level->GetLayer(i);
        if (!layer) continue;
        named.clear();
        layer->GetGameObjectsByName(name, named);
        for (Brimwork::GameObject* object : named)
            if (T* found = dynamic_cast<T*>(object)) return found;
    }
    return nullptr;
}
