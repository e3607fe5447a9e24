/*
 * Runs the particle effect declared in the header. The constructor and Reset build every particle
 * dead through BuildParticle. UpdateInternal then fills dead slots from the emitter, ages each
 * live particle and places it on a closed-form ballistic path from its origin. It writes slot i
 * into render particle i through RefreshRenderParticle, which is why the pool size must equal the
 * node's render particle count. Save and Load write the same fields in the same order; Load
 * refuses a record count that differs from the node's and falls back to MatchPoolToNode.
 */
#include "framework/Brimwork_ParticleSystem.h"

#include <cmath>
#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "engine/Engine_ParticleSystem.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "math/Math_Random.h"

namespace Brimwork {

namespace {

// These are pi/180 and 180/pi; Rotate uses the first and the direction-of-motion rotation in
// UpdateInternal uses the second.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float RADIANS_TO_DEGREES = 57.2957802f;
// The step of a warm-up, in seconds, and the steps a second.
constexpr float WARM_UP_STEP = 0.01f;
// The reciprocal of WARM_UP_STEP, so WarmUp(1.0) runs 100 steps of 0.01 s.
constexpr float WARM_UP_STEPS_PER_SECOND = 100.0f;
// A saved particle record: two colours, five vectors, four floats, a flag.
constexpr int64_t PARTICLE_RECORD_BYTES = 2 * 16 + 5 * 8 + 4 * 4 + 1;

// The field order here is the stream format; ReadParticle must read the fields in exactly this
// order.
void WriteParticle(Core::File& file, const ParticleSystem::Particle& p) {
    Math::WriteColor(file, p.startingColor);
    Math::WriteColor(file, p.endingColor);
    for (const Math::Vector2D* v : {&p.position, &p.origin, &p.velocity, &p.startingScale, &p.endingScale})
        Math::WriteVector2D(file, *v);
    for (float value : {p.rotation, p.rotationSpeed, p.lifeTime, p.age}) Core::WriteFloat(file, value);
    Core::WriteBool(file, p.alive);
}

// Mirrors WriteParticle field for field; any change to one needs the same change to the other.
void ReadParticle(Core::File& file, ParticleSystem::Particle& p) {
    Math::ReadColor(file, p.startingColor);
    Math::ReadColor(file, p.endingColor);
    for (Math::Vector2D* v : {&p.position, &p.origin, &p.velocity, &p.startingScale, &p.endingScale})
        Math::ReadVector2D(file, *v);
    for (float* value : {&p.rotation, &p.rotationSpeed, &p.lifeTime, &p.age}) Core::ReadFloat(file, *value);
    Core::ReadBool(file, p.alive);
}

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(ParticleSystem, "Brimwork::ParticleSystem")

ParticleSystem::ParticleSystem() = default;

ParticleSystem::ParticleSystem(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize,
                               const Math::Vector2D& gravity)
    : ParticleSystemBase(texturePath, particleCount, boundingBoxSize),
      m_particles(particleCount),
      m_gravity(gravity),
      m_startingColorMin(1.0f, 1.0f, 1.0f, 1.0f),
      m_startingColorMax(1.0f, 1.0f, 1.0f, 1.0f),
      m_endingColorMin(1.0f, 1.0f, 1.0f, 1.0f),
      m_endingColorMax(1.0f, 1.0f, 1.0f, 1.0f),
      m_startingScaleMin(1.0f, 1.0f),
      m_startingScaleMax(1.0f, 1.0f),
      m_endingScaleMin(1.0f, 1.0f),
      m_endingScaleMax(1.0f, 1.0f),
      m_emitter(CORE_NEW PointEmitter(Math::Vector2D(0.0f, 0.0f), 0.0f, 360.0f)),
      m_lifeTimeMin(1.0f),
      m_lifeTimeMax(1.0f),
      m_emissionRateMin(static_cast<float>(particleCount)),
      m_emissionRateMax(static_cast<float>(particleCount)),
      m_recycleParticles(true),
      m_destroyIfNotRecycling(true),
      m_firstUpdate(true) {
    // A built particle is dead, so its render particle gets scale 0 and shows nothing until the
    // first emission.
    for (uint32_t i = 0; i < particleCount; ++i) {
        BuildParticle(m_particles[i]);
        RefreshRenderParticle(i);
    }
}

ParticleSystem::ParticleSystem(const ParticleSystem& prototype)
    : ParticleSystemBase(prototype),
      m_particles(prototype.m_particles),
      m_gravity(prototype.m_gravity),
      m_previousPosition(prototype.m_previousPosition),
      m_startingColorMin(prototype.m_startingColorMin),
      m_startingColorMax(prototype.m_startingColorMax),
      m_endingColorMin(prototype.m_endingColorMin),
      m_endingColorMax(prototype.m_endingColorMax),
      m_startingScaleMin(prototype.m_startingScaleMin),
      m_startingScaleMax(prototype.m_startingScaleMax),
      m_endingScaleMin(prototype.m_endingScaleMin),
      m_endingScaleMax(prototype.m_endingScaleMax),
      m_directionMode(prototype.m_directionMode),
      m_deadParticles(prototype.m_deadParticles),
      m_emittedParticles(prototype.m_emittedParticles),
      m_lifeTimeMin(prototype.m_lifeTimeMin),
      m_lifeTimeMax(prototype.m_lifeTimeMax),
      m_rotationSpeedMin(prototype.m_rotationSpeedMin),
      m_rotationSpeedMax(prototype.m_rotationSpeedMax),
      m_speedMin(prototype.m_speedMin),
      m_speedMax(prototype.m_speedMax),
      m_emissionRateMin(prototype.m_emissionRateMin),
      m_emissionRateMax(prototype.m_emissionRateMax),
      m_emissionRemainder(prototype.m_emissionRemainder),
      m_recycleParticles(prototype.m_recycleParticles),
      m_destroyIfNotRecycling(prototype.m_destroyIfNotRecycling),
      m_firstUpdate(prototype.m_firstUpdate) {
    // The emitter is copied with CreateInstance, so the clone and the prototype never share one; a
    // prototype with no emitter gives a clone with none.
    if (prototype.m_emitter)
        m_emitter = static_cast<ParticleEmitter*>(prototype.m_emitter->CreateInstance());
    // A clone's own script gets its code after construction, so this finds
    // a hook only in a script's own set-up.
    if (m_scriptEnabled && m_script) CallScriptHook("OnClone", const_cast<ParticleSystem*>(&prototype));
}

ParticleSystem::~ParticleSystem() {
    m_emitter.Release();
    m_particles.clear();
}

void ParticleSystem::SetEmitter(ParticleEmitter* emitter) { m_emitter = emitter; }

Math::Vector2D ParticleSystem::Rotate(const Math::Vector2D& v, float degrees) {
    // Converts v to an angle and a length, adds the turn, and converts back. For example, (1, 0)
    // turned by 90 gives about (0, 1). The zero vector stays (0, 0) because its length is 0.
    const float a = std::atan2(v.y, v.x);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    const float turned = a + degrees * DEGREES_TO_RADIANS;
    return Math::Vector2D(length * std::cos(turned), length * std::sin(turned));
}

// -------------------------------------------------------------- particles

void ParticleSystem::DrawParticleRanges(Particle& particle) {
    // BuildParticle and emission both call this after their speed draw, so the order of random
    // draws is the same for both.
    particle.lifeTime = Core::RandomFloat(m_lifeTimeMin, m_lifeTimeMax);
    particle.startingScale = Core::RandomPoint(m_startingScaleMin, m_startingScaleMax);
    particle.endingScale = Core::RandomPoint(m_endingScaleMin, m_endingScaleMax);
    particle.startingColor = Core::RandomColor(m_startingColorMin, m_startingColorMax);
    particle.endingColor = Core::RandomColor(m_endingColorMin, m_endingColorMax);
}

void ParticleSystem::BuildParticle(Particle& particle) {
    particle.alive = false;
    particle.age = 0.0f;
    particle.rotation = 0.0f;
    particle.rotationSpeed = 0.0f;
    Math::Vector2D direction;
    // Without an emitter the origin is left as it was and the direction keeps its default value.
    // The speed is still drawn, which keeps the sequence of draws unchanged.
    if (m_emitter) m_emitter->GetPositionAndDirection(0.0f, particle.origin, direction);
    particle.velocity = direction * Core::RandomFloat(m_speedMin, m_speedMax);
    DrawParticleRanges(particle);
}

void ParticleSystem::RefreshRenderParticle(uint32_t index) {
    Engine::Particle* renderParticles = GetRenderParticles();
    // Returns silently when the node has no render buffer or the index is outside either the
    // node's count or the pool.
    if (!renderParticles || index >= GetParticleCount() || index >= m_particles.size()) return;
    Engine::Particle& out = renderParticles[index];
    const Particle& p = m_particles[index];
    if (!p.alive) {
        // Only the scale is zeroed; position, rotation and colour keep their last values but are
        // drawn at size zero.
        out.scaleX = 0.0f;
        out.scaleY = 0.0f;
        return;
    }
    out.x = p.position.x;
    out.y = p.position.y;
    out.z = 0.0f;
    // A particle with no life time to speak of shows its start.
    const float t = p.lifeTime > 0.0f ? p.age / p.lifeTime : 0.0f;
    // t runs from 0 at birth to 1 at the life time. For example, age 0.25 s of a 1 s life with
    // scale x going from 1 to 3 gives 1 + 2 * 0.25 = 1.5.
    out.scaleX = p.startingScale.x + (p.endingScale.x - p.startingScale.x) * t;
    out.scaleY = p.startingScale.y + (p.endingScale.y - p.startingScale.y) * t;
    out.rotation = p.rotation;
    out.r = p.startingColor.r + (p.endingColor.r - p.startingColor.r) * t;
    out.g = p.startingColor.g + (p.endingColor.g - p.startingColor.g) * t;
    out.b = p.startingColor.b + (p.endingColor.b - p.startingColor.b) * t;
    out.a = p.startingColor.a + (p.endingColor.a - p.startingColor.a) * t;
}

void ParticleSystem::UpdateInternal(float dt) {
    const uint32_t count = static_cast<uint32_t>(m_particles.size());
    // 1-2. How many particles this update emits, the fraction carried on.
    const float rate = Core::RandomFloat(m_emissionRateMin, m_emissionRateMax);
    // The fraction left over is carried to the next update. For example, rate 30 and dt 0.05 give
    // 1.5: one particle now and 0.5 carried. Next time 1.5 + 0.5 = 2.0 gives two particles and 0
    // carried.
    const float wanted = rate * dt + m_emissionRemainder;
    const float whole = std::floor(wanted);
    m_emissionRemainder = wanted - whole;
    uint32_t n = 0;
    // n is capped at the pool size, and a zero or negative whole count emits nothing.
    if (whole >= static_cast<float>(count))
        n = count;
    else if (whole > 0.0f)
        n = static_cast<uint32_t>(whole);
    // 3.
    if (m_recycleParticles) {
        // When recycling, both counters restart every update, so the limit check below never stops
        // emission.
        m_emittedParticles = 0;
        m_deadParticles = 0;
    } else if (m_emittedParticles >= count) {
        // Without recycling, emission stops for good once a pool's worth of particles has been
        // emitted.
        n = 0;
        // The system is destroyed only after as many deaths as the pool holds; the return skips
        // the rest of this update.
        if (m_destroyIfNotRecycling && m_deadParticles >= count) {
            Destroy();
            return;
        }
    }
    // 4.
    if (m_emitter) m_emitter->Update(dt);
    // 5.
    const Math::Vector2D p = GetPosition();
    // On the first update, the previous position is set to the current one, so delta is zero
    // instead of a jump from a stale position.
    if (m_firstUpdate) {
        m_previousPosition = p;
        m_firstUpdate = false;
    }
    // The system's displacement since the last update. It is added to the velocity of each new
    // world-space particle.
    const Math::Vector2D delta = p - m_previousPosition;
    m_previousPosition = p;
    // 6. Without an emitter nothing says where a particle starts: none is emitted.
    const bool local = GetUseLocalCoordinates();
    const float angle = GetRotationAngle();
    ParticleEmitter* emitter = m_emitter.Get();
    // Half of gravity, the constant in position = origin + v*age + g*age*age/2.
    const Math::Vector2D halfGravity = m_gravity * 0.5f;
    for (uint32_t i = 0; i < count; ++i) {
        Particle& particle = m_particles[i];
        // Dead slots are filled in index order until n runs out, so low indices are reused first.
        if (!particle.alive && n > 0 && emitter) {
            Math::Vector2D direction;
            emitter->GetPositionAndDirection(dt, particle.origin, direction);
            // In local coordinates the emitter's origin and direction are used as given, relative
            // to the system.
            if (local) {
                particle.velocity = direction * Core::RandomFloat(m_speedMin, m_speedMax);
            } else {
                // In world coordinates the origin is turned by the system's angle and moved to its
                // position. Later movement of the system no longer carries the particle.
                particle.origin = Rotate(particle.origin, angle) + p;
                direction = Rotate(direction, angle);
                particle.velocity = direction * Core::RandomFloat(m_speedMin, m_speedMax) + delta;
            }
            DrawParticleRanges(particle);
            particle.alive = true;
            if (m_directionMode == DIRECTION_SPIN)
                particle.rotationSpeed = Core::RandomFloat(m_rotationSpeedMin, m_rotationSpeedMax);
            ++m_emittedParticles;
            --n;
        }
        // A particle emitted in this pass is aged in the same pass, so its first age is dt, not 0.
        if (particle.alive) {
            particle.age += dt;
            // The comparison is strict: with a 1 s life and dt 0.5, ages 0.5 and 1.0 are alive,
            // and 1.5 kills the particle. Age 1.0 is drawn with the ending values.
            if (particle.lifeTime < particle.age) {
                particle.alive = false;
                particle.age = 0.0f;
                particle.startingScale = Math::Vector2D(0.0f, 0.0f);
                particle.endingScale = Math::Vector2D(0.0f, 0.0f);
                ++m_deadParticles;
            } else {
                const float age = particle.age;
                // For example, origin (0, 0), velocity (10, 0), gravity (0, -10) and age 1 give
                // (10, -5).
                particle.position = particle.origin + particle.velocity * age + halfGravity * age * age;
                if (m_directionMode == DIRECTION_OF_MOTION) {
                    // The velocity at this age. With the numbers above, (10, -10) gives atan2 =
                    // -45 degrees.
                    const Math::Vector2D u = particle.velocity + m_gravity * age;
                    particle.rotation = std::atan2(u.y, u.x) * RADIANS_TO_DEGREES;
                } else {
                    // The spin is added once per update, not scaled by dt, so the turn depends on
                    // how many updates run.
                    particle.rotation += particle.rotationSpeed;
                }
            }
        }
        // Every slot is written each update, whether dead or alive, so a particle that has just
        // died is hidden at once.
        RefreshRenderParticle(i);
    }
    // 7.
    GameObject::UpdateInternal(dt);
}

void ParticleSystem::Update(float dt) { GameObject::Update(dt); }

void ParticleSystem::Reset() {
    m_emissionRemainder = 0.0f;
    m_emittedParticles = 0;
    m_deadParticles = 0;
    m_previousPosition = GetPosition();
    m_firstUpdate = true;
    for (uint32_t i = 0; i < m_particles.size(); ++i) {
        // Each rebuild draws from the ranges and calls the emitter again, exactly as the
        // constructor does.
        BuildParticle(m_particles[i]);
        RefreshRenderParticle(i);
    }
}

void ParticleSystem::WarmUp(float seconds) {
    // The negated test also rejects NaN, which would fail a plain seconds <= 0 check.
    if (!(seconds > 0.0f)) return;
    // For example, 2.5 s gives 250 steps, and 0.009 s gives 0 steps.
    const float steps = std::trunc(seconds * WARM_UP_STEPS_PER_SECOND);
    // A count beyond any int is cut to the largest: the conversion must stay defined.
    const int64_t total = steps >= 2147483647.0f ? INT64_C(2147483647) : static_cast<int64_t>(steps);
    for (int64_t i = 0; i < total; ++i) UpdateInternal(WARM_UP_STEP);
}

// ---------------------------------------------------------------- streams

void ParticleSystem::Save(Core::File& file) {
    // The base is written first; Load reads it first and relies on it to know the node's render
    // particle count.
    ParticleSystemBase::Save(file);
    // The count precedes the records so Load can check it against the node before reading any
    // particle.
    Core::WriteUInt32(file, static_cast<uint32_t>(m_particles.size()));
    for (const Particle& particle : m_particles) WriteParticle(file, particle);
    Math::WriteVector2D(file, m_gravity);
    Math::WriteVector2D(file, m_previousPosition);
    for (const Math::Color* c : {&m_startingColorMin, &m_startingColorMax, &m_endingColorMin, &m_endingColorMax})
        Math::WriteColor(file, *c);
    for (const Math::Vector2D* v : {&m_startingScaleMin, &m_startingScaleMax, &m_endingScaleMin, &m_endingScaleMax})
        Math::WriteVector2D(file, *v);
    file.WriteObject(m_emitter.Get());
    Core::WriteInt32(file, m_directionMode);
    Core::WriteUInt32(file, m_deadParticles);
    Core::WriteUInt32(file, m_emittedParticles);
    for (float value : {m_lifeTimeMin, m_lifeTimeMax, m_rotationSpeedMin, m_rotationSpeedMax, m_speedMin, m_speedMax,
                        m_emissionRateMin, m_emissionRateMax, m_emissionRemainder})
        Core::WriteFloat(file, value);
    Core::WriteBool(file, m_recycleParticles);
    Core::WriteBool(file, m_destroyIfNotRecycling);
    Core::WriteBool(file, m_firstUpdate);
}

void ParticleSystem::MatchPoolToNode() {
    // Resizes only when the sizes differ; a new pool holds default particles, which are dead.
    if (m_particles.size() != GetParticleCount()) m_particles.assign(GetParticleCount(), Particle());
}

void ParticleSystem::Load(Core::File& file) {
    ParticleSystemBase::Load(file);
    int32_t count = 0;
    // ReadCount is given the record size 2*16 + 5*8 + 4*4 + 1 = 89 bytes for the count read here.
    if (file.HasFailed() || !Core::ReadCount(file, count, PARTICLE_RECORD_BYTES)) {
        MatchPoolToNode();
        return;
    }
    // Particle i is drawn by render particle i: a pool of another size than
    // the node's would write past its render particles or leave some unwritten.
    if (static_cast<uint32_t>(count) != GetParticleCount()) {
        // Marks the stream as failed so the caller sees the mismatch.
        file.SetFailed();
        MatchPoolToNode();
        return;
    }
    // Records are read into a temporary pool, so a failure part way through leaves the current
    // pool untouched.
    std::vector<Particle> particles(static_cast<size_t>(count));
    for (Particle& particle : particles) ReadParticle(file, particle);
    if (file.HasFailed()) {
        MatchPoolToNode();
        return;
    }
    // The pool is replaced only after every record has been read.
    m_particles.swap(particles);
    // The remaining settings are read in the same order as Save wrote them.
    Math::ReadVector2D(file, m_gravity);
    Math::ReadVector2D(file, m_previousPosition);
    for (Math::Color* c : {&m_startingColorMin, &m_startingColorMax, &m_endingColorMin, &m_endingColorMax})
        Math::ReadColor(file, *c);
    for (Math::Vector2D* v : {&m_startingScaleMin, &m_startingScaleMax, &m_endingScaleMin, &m_endingScaleMax})
        Math::ReadVector2D(file, *v);
    Core::ReadObjectPointer(file, m_emitter);
    Core::ReadInt32(file, m_directionMode);
    Core::ReadUInt32(file, m_deadParticles);
    Core::ReadUInt32(file, m_emittedParticles);
    for (float* value : {&m_lifeTimeMin, &m_lifeTimeMax, &m_rotationSpeedMin, &m_rotationSpeedMax, &m_speedMin,
                         &m_speedMax, &m_emissionRateMin, &m_emissionRateMax, &m_emissionRemainder})
        Core::ReadFloat(file, *value);
    Core::ReadBool(file, m_recycleParticles);
    Core::ReadBool(file, m_destroyIfNotRecycling);
    Core::ReadBool(file, m_firstUpdate);
}

}  // namespace Brimwork
