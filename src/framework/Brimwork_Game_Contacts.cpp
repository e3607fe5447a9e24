// The game's contact builder: after the collision pass it turns each body's
// collision results into this frame's physics contacts. Every contact point
// is offered to the game's OnSpriteContact hook, which may drop it, change
// its restitution and friction, or make a contact between two objects act
// on the first one's body only.

#include <algorithm>

#include "collision/Collision_CollisionRecords.h"
#include "framework/Brimwork_CollisionQuery.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"

namespace Brimwork {

namespace {

constexpr float DEFAULT_RESTITUTION = 0.3f;
constexpr float DEFAULT_FRICTION = 0.5f;
// The body id that binds the physics engine's static body.
constexpr uint32_t STATIC_BODY = 0;

// Builder flags of a contact: one made against the static world, one made
// between two objects.
constexpr uint8_t CONTACT_WITH_WORLD = 0;
constexpr uint8_t CONTACT_BETWEEN_OBJECTS = 1;

// What one visit of a body shares while its records are walked.
struct Visit {
    Game* game;
    Physics2D::PhysicsEngine* engine;
    GameObject* object;
    uint32_t bodyId;
};

// A record's intersected points, kept within its four slots whatever a
// loaded buffer says.
int32_t PointCount(const Collision2D::PointContact& record) {
    return std::clamp(record.numberOfIntersectedPoints, 0, 4);
}

// Asks the hook about one point with fresh presets; a game-less engine
// takes every point with them.
bool Accept(const Visit& visit, GameObject* other, float& restitution, float& friction) {
    restitution = DEFAULT_RESTITUTION;
    friction = DEFAULT_FRICTION;
    Game::oneSidedContact = 0;
    return !visit.game || visit.game->OnSpriteContact(visit.object, other, restitution, friction);
}

// The points of one record of a contact between the visited object and
// other, measured at pa and pb.
void AddObjectContacts(const Visit& visit, GameObject* other, const Collision2D::PointContact& record,
                       const Math::Vector2D& pa, const Math::Vector2D& pb) {
    for (int32_t p = 0; p < PointCount(record); ++p) {
        float restitution = 0.0f, friction = 0.0f;
        if (!Accept(visit, other, restitution, friction)) continue;
        // A one-way answer leaves the other body out: only the visited
        // object is pushed.
        const uint32_t otherId = Game::oneSidedContact ? STATIC_BODY : other->GetPhysicsId();
        visit.engine->AddContact(visit.bodyId, otherId,
                                 Core::SmartPointer<Physics2D::Contact>(CORE_NEW Physics2D::Contact(
                                     record.contactPoint[p], record.normal[p], pa, pb, record.penetrationDistance,
                                     restitution, friction, CONTACT_BETWEEN_OBJECTS)));
    }
}

// The points of one record of a contact with a static segment or circle.
void AddWorldContacts(const Visit& visit, const Collision2D::PointContact& record) {
    for (int32_t p = 0; p < PointCount(record); ++p) {
        float restitution = 0.0f, friction = 0.0f;
        if (!Accept(visit, nullptr, restitution, friction)) continue;
        visit.engine->AddContact(visit.bodyId, STATIC_BODY,
                                 Core::SmartPointer<Physics2D::Contact>(CORE_NEW Physics2D::Contact(
                                     record.contactPoint[p], record.normal[p], record.contactPosition,
                                     Math::Vector2D(0.0f, 0.0f), record.penetrationDistance, restitution, friction,
                                     CONTACT_WITH_WORLD)));
    }
}

// Where the other object measured its side of the touch: its own geometry
// contact with the visited object (the last one, when there are several),
// or else its position.
Math::Vector2D OtherSide(const GameObject& visited, const GameObject& other) {
    Math::Vector2D pb = other.GetPosition();
    const CollisionQuery query = other.GetCollisionQuery();
    const int32_t count = query.GetNumberOfCollidedSprites(true);
    for (int32_t j = 0; j < count; ++j) {
        if (query.GetCollidedSprite(j, true) != &visited) continue;
        if (const Collision2D::DGEO_C* contact = query.GetSpriteContact(j, true).geometry)
            pb = contact->contactPosition;
    }
    return pb;
}

// The sprite contacts, then the static segments, then the static circles of
// one body's object.
void VisitBody(const Visit& visit) {
    const CollisionQuery query = visit.object->GetCollisionQuery();

    const int32_t sprites = query.GetNumberOfCollidedSprites(true);
    for (int32_t i = 0; i < sprites; ++i) {
        const Collision2D::DGEO_C* contact = query.GetSpriteContact(i, true).geometry;
        GameObject* other = query.GetCollidedSprite(i, true);
        // The other object left the engine during the frame: nothing to
        // bind, and null would read as static geometry to the hook.
        if (!contact || !other) continue;
        const Math::Vector2D pa = contact->contactPosition;
        const Math::Vector2D pb = OtherSide(*visit.object, *other);
        const int32_t segments =
            std::min(contact->currentLineSegmentsNumber, static_cast<int32_t>(contact->lineSegments.size()));
        for (int32_t k = 0; k < segments; ++k)
            AddObjectContacts(visit, other, contact->lineSegments[static_cast<size_t>(k)], pa, pb);
        const int32_t circles = std::min(contact->currentCirclesNumber, static_cast<int32_t>(contact->circles.size()));
        for (int32_t k = 0; k < circles; ++k)
            AddObjectContacts(visit, other, contact->circles[static_cast<size_t>(k)], pa, pb);
    }

    const int32_t segments = query.GetNumberOfCollidedLineSegments();
    for (int32_t k = 0; k < segments; ++k)
        if (const Collision2D::LNS_C* record = query.GetLineSegmentContact(k)) AddWorldContacts(visit, *record);
    const int32_t circles = query.GetNumberOfCollidedCircles();
    for (int32_t k = 0; k < circles; ++k)
        if (const Collision2D::CIR_C* record = query.GetCircleContact(k)) AddWorldContacts(visit, *record);
}

}  // namespace

void Game::BuildContacts(Physics2D::PhysicsEngine* engine, void* data) {
    if (!engine) return;
    Game* game = static_cast<Game*>(data);
    // Ids are 1-based; contacts added below never add bodies, so the count
    // holds for the whole walk.
    const uint32_t count = engine->GetRigidBodyCount();
    for (uint32_t id = 1; id <= count; ++id) {
        const Core::SmartPointer<Physics2D::RigidBody> body = engine->GetRigidBody(id);
        // A body whose object was not found again (after a restore) has no
        // results to read.
        GameObject* object = body ? static_cast<GameObject*>(body->GetData()) : nullptr;
        if (!object) continue;
        VisitBody(Visit{game, engine, object, id});
    }
}

}  // namespace Brimwork
