// The game's answer to each contact the framework's contact builder finds.

#include "framework/Brimwork_GameObject.h"
#include "game/levels/MyGame_ContactFilterTable.h"
#include "game/levels/MyGame_MyGame.h"

namespace {

// Returns null for a null sprite. Otherwise it returns the sprite's name string, so the pointer
// stays usable only while that sprite and its name are unchanged.
const char* NameOf(const Brimwork::GameObject* sprite) { return sprite ? sprite->GetName().c_str() : nullptr; }

// Whether this frame's geometry contacts of the agent touched another
// sprite's segment of that user id.
bool TouchedSegment(const Brimwork::GameObject* agent, uint32_t userId) {
    return agent && agent->GetCollisionQuery().IsCollidedWithSpriteLineSegment(userId);
}

// Turns a table answer into the contact outcome: true keeps the contact and false lets the pair
// pass through. Restitution and friction change only for the answers that set them. Both
// AGAINST_STATIC answers raise the game-wide oneSidedContact flag to 1, and nothing in this file
// lowers it again.
bool Apply(ContactFilter::Answer answer, const Brimwork::GameObject* sprite, float& restitution,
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
            // Example: an agent that touched a MARKED_SEGMENT this frame bounces with
            // REFILL_RESTITUTION. If it touched only a PLAIN_SEGMENT, the contact is dropped. If
            // it touched neither, or the sprite is null, the contact is kept unchanged.
            if (TouchedSegment(sprite, ContactFilter::MARKED_SEGMENT)) {
                restitution = ContactFilter::REFILL_RESTITUTION;
                return true;
            }
            return !TouchedSegment(sprite, ContactFilter::PLAIN_SEGMENT);
        }
    }
    // An answer value outside the cases keeps the contact with the caller's restitution and
    // friction untouched.
    return true;
}

}  // namespace

bool MyGame::OnSpriteContact(Brimwork::GameObject* sprite, Brimwork::GameObject* other, float& restitution, float& friction) {
    return FilterContact(GetCurrentLevelIndex(), sprite, other, restitution, friction);
}

bool MyGame::FilterContact(uint32_t levelIndex, Brimwork::GameObject* sprite, Brimwork::GameObject* other,
                           float& restitution, float& friction) {
    // The play and tutorial indices are tested before the range test, so they get the PLAY table
    // even if they are 7 or below. Any other index above 7 keeps every contact unchanged.
    if (levelIndex == PLAY_LEVEL_INDEX || levelIndex == TUTORIAL_LEVEL_INDEX)
        return ShouldCollidePlay(sprite, other, restitution, friction);
    if (levelIndex <= 7) return ShouldCollideDefault(sprite, other, restitution, friction);
    return true;
}

bool MyGame::ShouldCollideDefault(Brimwork::GameObject* sprite, Brimwork::GameObject* other, float& restitution,
                                  float& friction) {
    // A null sprite reaches Decide as a null name.
    const auto answer = ContactFilter::Decide(ContactFilter::Table::DEFAULT, NameOf(sprite), NameOf(other));
    return Apply(answer, sprite, restitution, friction);
}

bool MyGame::ShouldCollidePlay(Brimwork::GameObject* sprite, Brimwork::GameObject* other, float& restitution,
                               float& friction) {
    const auto answer = ContactFilter::Decide(ContactFilter::Table::PLAY, NameOf(sprite), NameOf(other));
    return Apply(answer, sprite, restitution, friction);
}
