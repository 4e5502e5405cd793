// Tweens: position, scale, alpha and colour of one object, from -> to over a duration after a
// delay, eased by a keyframe curve, once or ping-pong, with finish notifications.
// A tween plays while its component is enabled; a finished Once tween disables itself.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/Object.h"

namespace fw {

enum class TweenStyle { Once, Loop, PingPong };

class Tweener : public Component {
public:
    std::string tweenName;  // how a template or a component tells its tweens apart
    float delay = 0;
    float duration = 1;
    TweenStyle style = TweenStyle::Once;
    Curve curve = Curve::Linear();

    // Puts the object at the start value now; the delay counts again from the next play.
    void ResetToBeginning();
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    float factor() const { return factor_; }
    bool Animating() const override { return IsActiveAndEnabled(); }
    bool Ambient() const override { return style != TweenStyle::Once; }

    // Finish notifications run in order each time a Once tween reaches its end.
    void AddOnFinished(std::function<void()> fn) { onFinished_.push_back(std::move(fn)); }
    void ClearOnFinished() { onFinished_.clear(); }
    size_t OnFinishedCount() const { return onFinished_.size(); }

    void Sample(float f, bool finished);
    void Configure(const nlohmann::json& fields, TemplateContext& ctx) override;

protected:
    Tweener() { SetStartsEnabled(false); }
    void Update() override;
    virtual void Apply(float eased) = 0;
    virtual void ConfigureValues(const nlohmann::json& fields, TemplateContext& ctx) = 0;

private:
    std::vector<std::function<void()>> onFinished_;
    bool started_ = false;
    double startTime_ = 0;
    float factor_ = 0;
    float direction_ = 1;
};

class TweenPosition : public Tweener {
public:
    Vec3 from, to;
protected:
    void Apply(float e) override { gameObject()->localPosition = Lerp(from, to, e); }
    void ConfigureValues(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class TweenScale : public Tweener {
public:
    Vec3 from = Vec3::One(), to = Vec3::One();
protected:
    void Apply(float e) override { gameObject()->localScale = Lerp(from, to, e); }
    void ConfigureValues(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class TweenAlpha : public Tweener {
public:
    float from = 1, to = 1;
protected:
    void Apply(float e) override { gameObject()->alpha = Lerp(from, to, e); }
    void ConfigureValues(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class TweenRotation : public Tweener {
public:
    Vec3 from, to;
protected:
    void Apply(float e) override { gameObject()->localRotation = Lerp(from, to, e); }
    void ConfigureValues(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class TweenColor : public Tweener {
public:
    Color from, to;
protected:
    void Apply(float e) override;
    void ConfigureValues(const nlohmann::json& fields, TemplateContext& ctx) override;
};

// The tween of type T named `name` on `obj`, or null.
template <class T>
T* FindTween(const SceneObject* obj, const std::string& name) {
    for (T* t : obj->GetComponents<T>())
        if (t->tweenName == name) return t;
    return nullptr;
}

}  // namespace fw

namespace fw {

// Restarts every tween below its object each time the object is enabled, so pooled
// effects play again on every spawn.
class PlayOnEnable : public Component {
protected:
    void OnEnable() override;
};

}  // namespace fw
