// Shared by the framework tests: a headless scene stepped by hand, a component that writes
// every notification into a journal, and a catcher for the framework's log.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace cftest {

using Journal = std::vector<std::string>;

// Writes "tag.Hook" for every lifecycle hook, and counts them.
class Probe : public fw::Component {
public:
    Probe(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
    int awakes = 0, enables = 0, starts = 0, updates = 0, disables = 0, destroys = 0;
    const std::string& tag() const { return tag_; }

protected:
    void Awake() override { ++awakes; Note("Awake"); }
    void OnEnable() override { ++enables; Note("OnEnable"); }
    void Start() override { ++starts; Note("Start"); }
    void Update() override { ++updates; Note("Update"); }
    void OnDisable() override { ++disables; Note("OnDisable"); }
    void OnDestroy() override { ++destroys; Note("OnDestroy"); }
    void Note(const std::string& what) {
        if (journal_) journal_->push_back(tag_ + "." + what);
    }

private:
    Journal* journal_;
    std::string tag_;
};

// Collects log lines for the test's lifetime instead of printing them.
class LogCatcher {
public:
    LogCatcher() { old_ = fw::Log::SetSink([this](const std::string& s) { lines.push_back(s); }); }
    ~LogCatcher() { fw::Log::SetSink(std::move(old_)); }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;
    bool Has(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    fw::Log::Sink old_;
};

class SceneTest : public ::testing::Test {
protected:
    static constexpr double kStep = 1.0 / 60;
    // Declared before the scene: its end still writes notifications and log lines.
    LogCatcher log;
    Journal journal;
    fw::Scene scene;

    void Step(int frames = 1, double dt = kStep) {
        for (int i = 0; i < frames; ++i) scene.Frame(dt);
    }
    // Steps until `done` or `limit` frames; returns the frame it became true in, or 0.
    template <class F>
    uint64_t StepUntil(F done, int limit = 600, double dt = kStep) {
        for (int i = 0; i < limit; ++i) {
            scene.Frame(dt);
            if (done()) return scene.frameCount();
        }
        return 0;
    }
    // The journal entries written since `from`, for checking one frame at a time.
    Journal Since(size_t from) const { return Journal(journal.begin() + static_cast<long>(from), journal.end()); }
};

}  // namespace cftest
