#pragma once
// The constructors the level builders need, by registered class name. The
// class registry's creators make default objects; a builder makes sprites
// from their animations, texts from their text and font, particle systems
// from their settings. Every game class enters its constructor here with
// its registration, before the entry function.

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "core/Core_String.h"
#include "math/Math_Vector2D.h"

namespace Brimwork {
class ParticleSystem;
class Sprite;
class SpriteAnimation;
class Text;
}  // namespace Brimwork

namespace GameClasses {

using SpriteMaker = Brimwork::Sprite* (*)(const std::vector<Brimwork::SpriteAnimation*>& animations);
using TextMaker = Brimwork::Text* (*)(const Core::String& text, const Core::String& font);
using ParticleMaker = Brimwork::ParticleSystem* (*)(const Core::String& texture, uint32_t particleCount,
                                                     float boundingBoxSize, const Math::Vector2D& gravity);

template <class Maker>
class MakerTable {
public:
    // Null for a name no class entered.
    static Maker Find(const char* name) {
        if (!name) return nullptr;
        for (const auto& [entry, maker] : Entries())
            if (std::strcmp(entry, name) == 0) return maker;
        return nullptr;
    }
    static size_t GetCount() { return Entries().size(); }

    struct Registrar {
        Registrar(const char* name, Maker maker) { Entries().emplace_back(name, maker); }
    };

private:
    // Built on first use, so static registrars may run in any order.
    static std::vector<std::pair<const char*, Maker>>& Entries() {
        static std::vector<std::pair<const char*, Maker>> entries;
        return entries;
    }
};

using SpriteMakers = MakerTable<SpriteMaker>;
using TextMakers = MakerTable<TextMaker>;
using ParticleMakers = MakerTable<ParticleMaker>;

}  // namespace GameClasses

#define MYGAME_SPRITE_MAKER(Class)                                                                         \
    static ::GameClasses::SpriteMakers::Registrar s_spriteMaker_##Class(                                  \
        #Class, [](const std::vector<Brimwork::SpriteAnimation*>& animations) -> Brimwork::Sprite* {   \
            return CORE_NEW Class(animations);                                                             \
        });

#define MYGAME_TEXT_MAKER(Class)                                                                   \
    static ::GameClasses::TextMakers::Registrar s_textMaker_##Class(                              \
        #Class, [](const Core::String& text, const Core::String& font) -> Brimwork::Text* {     \
            return CORE_NEW Class(text, font);                                                     \
        });

#define MYGAME_PARTICLE_MAKER(Class)                                                                         \
    static ::GameClasses::ParticleMakers::Registrar s_particleMaker_##Class(                                \
        #Class,                                                                                              \
        [](const Core::String& texture, uint32_t count, float box, const Math::Vector2D& gravity)          \
            -> Brimwork::ParticleSystem* { return CORE_NEW Class(texture, count, box, gravity); });
