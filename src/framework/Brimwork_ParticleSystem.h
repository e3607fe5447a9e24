#pragma once
// The animated particle effect: a fixed pool of particles that an emitter
// places and aims, each drawing its speed, life time, colours, scales and
// spin from ranges when it is emitted, then flying on a ballistic path under
// one gravity until it dies. Every update emits, ages, moves and kills the
// particles and writes each into its render particle. The order of the
// random draws is fixed, so a fresh generator gives the same effect.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_ParticleSystemBase.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Brimwork {

class ParticleEmitter;

class ParticleSystem : public ParticleSystemBase {
    CORE_DECLARE_OBJECT(ParticleSystem)
public:
    // How a particle's rotation evolves.
    enum DirectionMode : int32_t {
        DIRECTION_OF_MOTION = 0,  // faces where it flies
        DIRECTION_SPIN = 1,       // turns by its rotation speed every update
    };

    struct Particle {
        Math::Color startingColor;
        Math::Color endingColor;
        Math::Vector2D position;
        Math::Vector2D origin;
        Math::Vector2D velocity;
        Math::Vector2D startingScale;
        Math::Vector2D endingScale;
        float rotation = 0.0f;       // degrees
        float rotationSpeed = 0.0f;  // degrees per update
        float lifeTime = 0.0f;       // seconds
        float age = 0.0f;            // seconds
        bool alive = false;
    };

    // The base with the first three arguments, a point emitter at (0, 0)
    // over 0 to 360 degrees, white colours, unit scales, life time 1 s, the
    // emission rate equal to the count; every particle built (dead).
    ParticleSystem(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize,
                   const Math::Vector2D& gravity);
    // The registry's object: empty pool, no emitter, zero settings.
    ParticleSystem();
    ~ParticleSystem() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Loads only into a system whose base loaded a node of as many render
    // particles as the stream has particle records; otherwise the stream
    // fails and the pool is one dead particle per render particle.
    void Load(Core::File& file) override;

    // Emits, ages, moves and kills the particles, then runs the game
    // object's per-frame work.
    void UpdateInternal(float dt) override;
    void Update(float dt) override;

    // Every particle rebuilt dead, the counters and the carried fraction
    // cleared; the next update takes the position as its previous one.
    void Reset();
    // For t > 0, trunc(t x 100) updates of 0.01 s; nothing otherwise.
    void WarmUp(float seconds);

    // Null is allowed: the system then emits nothing.
    void SetEmitter(ParticleEmitter* emitter);
    ParticleEmitter* GetEmitter() const { return m_emitter.Get(); }

    void SetGravity(const Math::Vector2D& gravity) { m_gravity = gravity; }
    const Math::Vector2D& GetGravity() const { return m_gravity; }
    void SetEmissionRate(float min, float max) {
        m_emissionRateMin = min;
        m_emissionRateMax = max;
    }
    float GetEmissionRateMin() const { return m_emissionRateMin; }
    float GetEmissionRateMax() const { return m_emissionRateMax; }
    void SetParticleLifeTime(float min, float max) {
        m_lifeTimeMin = min;
        m_lifeTimeMax = max;
    }
    float GetParticleLifeTimeMin() const { return m_lifeTimeMin; }
    float GetParticleLifeTimeMax() const { return m_lifeTimeMax; }
    void SetParticleRotationSpeed(float min, float max) {
        m_rotationSpeedMin = min;
        m_rotationSpeedMax = max;
    }
    float GetParticleRotationSpeedMin() const { return m_rotationSpeedMin; }
    float GetParticleRotationSpeedMax() const { return m_rotationSpeedMax; }
    void SetParticleSpeed(float min, float max) {
        m_speedMin = min;
        m_speedMax = max;
    }
    float GetParticleSpeedMin() const { return m_speedMin; }
    float GetParticleSpeedMax() const { return m_speedMax; }
    void SetParticleStartingColor(const Math::Color& min, const Math::Color& max) {
        m_startingColorMin = min;
        m_startingColorMax = max;
    }
    void SetParticleEndingColor(const Math::Color& min, const Math::Color& max) {
        m_endingColorMin = min;
        m_endingColorMax = max;
    }
    void SetParticleStartingScale(const Math::Vector2D& min, const Math::Vector2D& max) {
        m_startingScaleMin = min;
        m_startingScaleMax = max;
    }
    void SetParticleEndingScale(const Math::Vector2D& min, const Math::Vector2D& max) {
        m_endingScaleMin = min;
        m_endingScaleMax = max;
    }
    // DirectionMode; any other value turns by the rotation speed a particle
    // last drew, without drawing a new one.
    void SetParticleDirection(int32_t mode) { m_directionMode = mode; }
    int32_t GetParticleDirection() const { return m_directionMode; }
    void SetRecycleParticles(bool recycle) { m_recycleParticles = recycle; }
    bool GetRecycleParticles() const { return m_recycleParticles; }
    void SetDestroyIfNotRecycling(bool destroy) { m_destroyIfNotRecycling = destroy; }
    bool GetDestroyIfNotRecycling() const { return m_destroyIfNotRecycling; }

    const std::vector<Particle>& GetParticles() const { return m_particles; }
    uint32_t GetEmittedParticles() const { return m_emittedParticles; }
    uint32_t GetDeadParticles() const { return m_deadParticles; }
    float GetEmissionRemainder() const { return m_emissionRemainder; }
    const Math::Vector2D& GetPreviousPosition() const { return m_previousPosition; }

    // v turned by degrees about the origin, keeping its length.
    static Math::Vector2D Rotate(const Math::Vector2D& v, float degrees);

    // ------------------------------------------------ script rows
    int32_t SetEmitter(lua_State* state);
    int32_t GetEmitter(lua_State* state);
    int32_t SetGravity(lua_State* state);
    int32_t GetGravity(lua_State* state);
    int32_t SetEmissionRate(lua_State* state);
    int32_t GetEmissionRate(lua_State* state);
    int32_t SetRecycleParticles(lua_State* state);
    int32_t GetRecycleParticles(lua_State* state);
    int32_t SetDestroyIfNotRecycling(lua_State* state);
    int32_t GetDestroyIfNotRecycling(lua_State* state);
    int32_t SetParticleStartingColor(lua_State* state);
    int32_t GetParticleStartingColor(lua_State* state);
    int32_t SetParticleEndingColor(lua_State* state);
    int32_t GetParticleEndingColor(lua_State* state);
    int32_t SetParticleLifeTime(lua_State* state);
    int32_t GetParticleLifeTime(lua_State* state);
    int32_t SetParticleRotationSpeed(lua_State* state);
    int32_t GetParticleRotationSpeed(lua_State* state);
    int32_t SetParticleSpeed(lua_State* state);
    int32_t GetParticleSpeed(lua_State* state);
    int32_t SetParticleStartingScale(lua_State* state);
    int32_t GetParticleStartingScale(lua_State* state);
    int32_t SetParticleEndingScale(lua_State* state);
    int32_t GetParticleEndingScale(lua_State* state);
    int32_t SetParticleDirection(lua_State* state);
    int32_t GetParticleDirection(lua_State* state);
    int32_t Reset(lua_State* state);
    int32_t Clone(lua_State* state);
    int32_t WarmUp(lua_State* state);

protected:
    // A clone: the pool and every setting copied, the emitter cloned.
    ParticleSystem(const ParticleSystem& prototype);

private:
    // Dead, age 0, then the emitter (dt 0) and the ranges in their order.
    void BuildParticle(Particle& particle);
    // The draws of a new particle after its velocity: life time, scales,
    // colours.
    void DrawParticleRanges(Particle& particle);
    void RefreshRenderParticle(uint32_t index);
    // After a failed load: as many dead particles as the node has render
    // particles, so the pool and the node agree again.
    void MatchPoolToNode();

    std::vector<Particle> m_particles;
    Math::Vector2D m_gravity;
    Math::Vector2D m_previousPosition;
    Math::Color m_startingColorMin{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color m_startingColorMax{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color m_endingColorMin{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color m_endingColorMax{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Vector2D m_startingScaleMin;
    Math::Vector2D m_startingScaleMax;
    Math::Vector2D m_endingScaleMin;
    Math::Vector2D m_endingScaleMax;
    Core::SmartPointer<ParticleEmitter> m_emitter;
    int32_t m_directionMode = DIRECTION_OF_MOTION;
    uint32_t m_deadParticles = 0;
    uint32_t m_emittedParticles = 0;
    float m_lifeTimeMin = 0.0f;
    float m_lifeTimeMax = 0.0f;
    float m_rotationSpeedMin = 0.0f;
    float m_rotationSpeedMax = 0.0f;
    float m_speedMin = 0.0f;
    float m_speedMax = 0.0f;
    float m_emissionRateMin = 0.0f;
    float m_emissionRateMax = 0.0f;
    float m_emissionRemainder = 0.0f;
    bool m_recycleParticles = false;
    bool m_destroyIfNotRecycling = false;
    bool m_firstUpdate = false;
};

}  // namespace Brimwork
