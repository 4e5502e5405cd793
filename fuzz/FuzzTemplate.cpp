// The template loader: any text is refused with a TemplateError or builds a tree that lives and
// dies with the scene, on the framework's own components.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/FuzzGame.h"
#include "app/DataDir.h"
#include "platform/core/Scene.h"
#include "platform/core/SpriteCatalog.h"
#include "platform/core/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    static fw::Scene* catalogScene = [] {
        auto* s = new fw::Scene();
        s->resources().SetRoot(FindDataDir());
        std::string catalog;
        if (!s->resources().ReadText("sprites.json", catalog)) fuzz::Finding("no sprite catalogue");
        s->sprites().LoadJson(catalog, "sprites.json");
        return s;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<fw::Template> t;
    try {
        t = fw::Template::Parse(text, "fuzz", catalogScene->sprites());
    } catch (const fw::TemplateError&) {
        return 0;
    }
    fw::Scene scene;
    try {
        t->Instantiate(scene, scene.CreateObject("root"));
    } catch (const fw::TemplateError&) {
        return 0;
    }
    for (int i = 0; i < 3; ++i) scene.Frame(1.0 / 30);
    return 0;
}
