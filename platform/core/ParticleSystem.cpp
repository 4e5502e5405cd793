/*
 * Drops the particles that have reached their lifetime, moves the rest, then emits new ones at the
 * object's world position. Particles emitted in a step start at age 0 and first move in the next
 * one.
 */
#include "platform/core/ParticleSystem.h"

#include <algorithm>

#include "platform/core/Template.h"

namespace fw {

void ParticleSystem::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "ParticleSystem");
    sprite = f.String("sprite");
    ctx.CheckSprite(sprite);
    startColor = f.ColorValue("startColor", startColor);
    rate = f.Float("rate", rate);
    lifetime = f.Float("lifetime", lifetime);
    startSize = f.Float("startSize", startSize);
    endSize = f.Float("endSize", endSize);
    speed = f.Float("speed", speed);
    f.Done();
}

void ParticleSystem::Update() {
    const float dt = DeltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        p.position = p.position + p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [&](const Particle& p) { return p.age >= lifetime; }),
                     particles_.end());
    // The fraction of a particle left over carries to the next step: at rate 40 and dt 0.016 each
    // step adds 0.64, so the first emits none and the second, at 1.28, emits one and keeps 0.28.
    pending_ += rate * dt;
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    const Vec3 at = gameObject()->WorldPosition();
    for (; pending_ >= 1; pending_ -= 1) particles_.push_back({at, Vec3{unit(rng_), unit(rng_), 0} * speed, 0});
}

}  // namespace fw
