#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Widgets.h"

namespace fw {

// Until a tween has started, startTime_ holds the frame of its last play or reset, so it
// starts in a later frame wherever in this frame the play came from (its own Update may
// come after the caller's in the same frame).
static double FrameOf(const Component& c) {
    const SceneObject* o = c.gameObject();
    return o && o->InScene() ? static_cast<double>(o->scene().frameCount()) : 0.0;
}

void Tweener::ResetToBeginning() {
    started_ = false;
    startTime_ = FrameOf(*this);
    factor_ = direction_ < 0 ? 1.f : 0.f;
    Sample(factor_, false);
}

void Tweener::Play(bool forward) {
    direction_ = forward ? 1.f : -1.f;
    if (!started_) startTime_ = FrameOf(*this);
    SetEnabled(true);
}

void Tweener::Sample(float f, bool /*finished*/) {
    float v = std::clamp(f, 0.f, 1.f);
    Apply(curve.Evaluate(v));
}

void Tweener::Update() {
    float delta = DeltaTime();
    const double now = Now();
    if (!started_) {
        if (FrameOf(*this) <= startTime_) return;  // played during this frame
        // The frame a tween starts does not move it; the delay counts from here.
        delta = 0;
        started_ = true;
        startTime_ = now + delay;
    }
    if (now + 1e-6 < startTime_) return;
    factor_ += duration <= 0 ? direction_ : direction_ * delta / duration;
    if (style == TweenStyle::Loop) {
        if (factor_ > 1) factor_ -= std::floor(factor_);
        else if (factor_ < 0) factor_ -= std::floor(factor_);
    } else if (style == TweenStyle::PingPong) {
        if (factor_ > 1) {
            factor_ = 1 - (factor_ - std::floor(factor_));
            direction_ = -direction_;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            factor_ -= std::floor(factor_);
            direction_ = -direction_;
        }
    }
    const bool ended = duration <= 0 || (direction_ > 0 ? factor_ >= 1 - 1e-6f : factor_ <= 1e-6f);
    if (style == TweenStyle::Once && ended) {
        factor_ = std::clamp(factor_, 0.f, 1.f);
        Sample(factor_, true);
        SetEnabled(false);
        // A handler may clear or add notifications; run the ones present now.
        auto calls = onFinished_;
        for (auto& fn : calls) Scene::Guard("tween finished", fn);
    } else {
        Sample(factor_, false);
    }
}

void Tweener::Configure(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "tween");
    tweenName = f.String("name");
    delay = f.Float("delay", delay);
    duration = f.Float("duration", duration);
    const std::string st = f.String("style", "once");
    if (st == "once") style = TweenStyle::Once;
    else if (st == "loop") style = TweenStyle::Loop;
    else if (st == "pingpong") style = TweenStyle::PingPong;
    else ctx.Fail("tween style must be once, loop or pingpong");
    curve = f.CurveValue("curve", curve);
    ConfigureValues(j, ctx);
    SetStartsEnabled(f.Bool("enabled", false));
    const std::string handler = f.String("onFinished");
    if (!handler.empty()) {
        // Looked up when the tween finishes: handlers are registered as components wake.
        Ref<SceneObject> self = ctx.self()->ref();
        AddOnFinished([self, handler] {
            SceneObject* o = self.get();
            if (!o) return;
            if (Handler h = o->FindHandler(handler)) h("");
            else Log::Write("tween on " + o->name + ": nothing handles " + handler);
        });
    }
    // The value fields are read by ConfigureValues; name them so Done accepts them.
    if (f.Has("from")) f.Raw("from");
    if (f.Has("to")) f.Raw("to");
    f.Done();
}

static void ReadVecs(const nlohmann::json& j, TemplateContext& ctx, Vec3& from, Vec3& to) {
    Fields f(j, ctx, "tween");
    from = f.Vector("from", from);
    to = f.Vector("to", to);
}

void TweenPosition::ConfigureValues(const nlohmann::json& j, TemplateContext& ctx) { ReadVecs(j, ctx, from, to); }
void TweenScale::ConfigureValues(const nlohmann::json& j, TemplateContext& ctx) { ReadVecs(j, ctx, from, to); }
void TweenRotation::ConfigureValues(const nlohmann::json& j, TemplateContext& ctx) { ReadVecs(j, ctx, from, to); }

void TweenAlpha::ConfigureValues(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "tween");
    from = f.Float("from", from);
    to = f.Float("to", to);
}

void TweenColor::ConfigureValues(const nlohmann::json& j, TemplateContext& ctx) {
    Fields f(j, ctx, "tween");
    from = f.ColorValue("from", from);
    to = f.ColorValue("to", to);
}

void TweenColor::Apply(float e) {
    if (auto* w = gameObject()->GetComponent<Widget>())
        w->color = {Lerp(from.r, to.r, e), Lerp(from.g, to.g, e), Lerp(from.b, to.b, e), Lerp(from.a, to.a, e)};
}

static void RestartTweens(SceneObject* o) {
    for (Tweener* t : o->GetComponents<Tweener>()) {
        t->ResetToBeginning();
        t->PlayForward();
    }
    for (auto& ch : o->children()) RestartTweens(ch.get());
}

void PlayOnEnable::OnEnable() { RestartTweens(gameObject()); }

}  // namespace fw
