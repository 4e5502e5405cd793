// A small particle emitter: soft sprites left behind in canvas space while its object moves,
// fading and shrinking over their life. Its own random stream keeps effects from changing
// the game's draws.
#pragma once
#include <random>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace fw {

class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position, velocity;
        float age;
    };
    std::string sprite;
    Color startColor;
    float rate = 40;       // particles a second
    float lifetime = 0.4f;
    float startSize = 24, endSize = 4;
    float speed = 30;      // random drift, canvas units a second
    const std::vector<Particle>& particles() const { return particles_; }
    Drawn DrawnAs() const override { return Drawn::Particles; }
    bool Animating() const override { return !particles_.empty() || IsActiveAndEnabled(); }
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;

protected:
    void Update() override;
    void OnDisable() override { particles_.clear(); }

private:
    std::vector<Particle> particles_;
    float pending_ = 0;
    std::minstd_rand rng_{12345};
};

}  // namespace fw
