// The game's answer to each contact the framework's contact builder finds.

#include "framework/Brimwork_GameObject.h"
#include "game/levels/MyGame_ContactFilterTable.h"
#include "game/levels/MyGame_MyGame.h"

namespace {

const char* NameOf(Brimwork::Sprite* sprite) {
    return sprite ? static_cast<Brimwork::GameObject*>(sprite)->GetName().c_str() : nullptr;
}

bool Apply(ContactFilter::Answer answer, Brimwork::Sprite* sprite, Brimwork::Sprite* other, float& restitution,
           float& friction) {
    using ContactFilter::Answer;
    switch (answer) {
        case Answer::PASS: return false;
        case Answer::CONTACT: return true;
        case Answer::HARD:
            restitution = 0.0f;
            friction = 0.0f;
            return true;
        case Answer::HARD_AGAINST_STATIC:
            restitution = 0.0f;
            friction = 0.0f;
            Brimwork::Game::oneSidedContact = 1;
            return true;
        case Answer::NO_BOUNCE:
            restitution = 0.0f;
            return true;
        case Answer::CONTACT_AGAINST_STATIC:
            Brimwork::Game::oneSidedContact = 1;
            return true;
        case Answer::BY_REFILL_SEGMENT: {
            if (RefillSegmentTouched(sprite, other, ContactFilter::MARKED_SEGMENT)) {
                restitution = ContactFilter::REFILL_RESTITUTION;
                return true;
            }
            return !RefillSegmentTouched(sprite, other, ContactFilter::PLAIN_SEGMENT);
        }
    }
    return true;
}

}  // namespace

bool MyGame::OnSpriteContact(Brimwork::Sprite* sprite, Brimwork::Sprite* other, float& restitution, float& friction) {
    return FilterContact(GetCurrentLevelIndex(), sprite, other, restitution, friction);
}

bool MyGame::FilterContact(uint32_t levelIndex, Brimwork::Sprite* sprite, Brimwork::Sprite* other,
                           float& restitution, float& friction) {
    if (levelIndex == PLAY_LEVEL_INDEX || levelIndex == TUTORIAL_LEVEL_INDEX)
        return ShouldCollidePlay(sprite, other, restitution, friction);
    if (levelIndex <= 7) return ShouldCollideDefault(sprite, other, restitution, friction);
    return true;
}

bool MyGame::ShouldCollideDefault(Brimwork::Sprite* sprite, Brimwork::Sprite* other, float& restitution,
                                  float& friction) {
    const auto answer = ContactFilter::Decide(ContactFilter::Table::DEFAULT, NameOf(sprite), NameOf(other));
    return Apply(answer, sprite, other, restitution, friction);
}

bool MyGame::ShouldCollidePlay(Brimwork::Sprite* sprite, Brimwork::Sprite* other, float& restitution,
                               float& friction) {
    const auto answer = ContactFilter::Decide(ContactFilter::Table::PLAY, NameOf(sprite), NameOf(other));
    return Apply(answer, sprite, other, restitution, friction);
}
