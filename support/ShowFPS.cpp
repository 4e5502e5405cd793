/*
 * Sums the rate of each frame while a countdown runs, then writes the mean to the label on the
 * same object and starts over. Start must find that label, or the component disables itself.
 */
#include "support/ShowFPS.h"

#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

void ShowFPS::Configure(const nlohmann::json& j, fw::TemplateContext& ctx) {
    fw::Fields f(j, ctx, "ShowFPS");
    updateInterval = f.Float("updateInterval", updateInterval);
    f.Done();
}

void ShowFPS::Start() {
    label = gameObject()->GetComponent<fw::Label>();
    if (!label) {
        fw::Log::Write("ShowFPS needs a Label component on its scene object");
        SetEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void ShowFPS::Update() {
    const float dt = DeltaTime();
    timeleft -= dt;
    // Rates are averaged, not times: at time scale 1, frames of 0.01 and 0.03 s give (100 + 33.33)
    // / 2 = 66.67, not 50.
    if (dt > 0) accum += scene().timeScale / dt;
    ++frames;
    if (timeleft <= 0) {
        const float fps = frames ? accum / frames : 0;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f FPS", fps);
        label->text = buf;
        // Exactly 10 is already yellow and exactly 30 green.
        if (fps < 10) label->color = {1, 0, 0, 1};
        else if (fps < 30) label->color = {1, 0.92156863f, 0.015686275f, 1};
        else label->color = {0, 1, 0, 1};
        timeleft = updateInterval;
        accum = 0;
        frames = 0;
    }
}
