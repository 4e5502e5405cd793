#include "support/SaveNotice.h"

#include "platform/core/Scene.h"

void SaveNotice::Awake() {
    // A bar with the text on it, hidden until there is something to say.
    fw::SceneObject* o = scene().CreateObject("SaveNoticeBar", gameObject());
    auto* bar = o->AddComponent<fw::Sprite>();
    bar->spriteName = "hud_bar";
    bar->width = 660;
    bar->height = 76;
    bar->color = {0.85f, 0.3f, 0.3f, 1};
    fw::SceneObject* t = scene().CreateObject("SaveNoticeText", o);
    label_ = t->AddComponent<fw::Label>();
    label_->fontSize = 30;
    label_->maxWidth = 630;
    label_->color = {1, 1, 1, 1};
    label_->outline = {0.25f, 0.05f, 0.05f, 1};
    o->SetActive(false);
}

std::string SaveNotice::Shown() const {
    return label_ && label_->gameObject()->parent()->ActiveSelf() ? label_->Shown() : std::string();
}

void SaveNotice::Show(const std::string& key) {
    label_->text = "@" + key;  // follows a change of language while it shows
    label_->gameObject()->parent()->SetActive(true);
    left_ = kShowSeconds;
}

void SaveNotice::Update() {
    fw::Settings* settings = scene().settings;
    const fw::Settings::Storage now = settings ? settings->StorageState() : fw::Settings::Storage::Ok;
    if (now != told_) {
        // Each change is said once: the problem when it starts, the relief when it ends.
        if (now == fw::Settings::Storage::Failing) Show(kNotSaving);
        else if (now == fw::Settings::Storage::OtherInstance) Show(kOtherInstance);
        else Show(kSavingAgain);
        told_ = now;
    }
    if (left_ > 0) {
        left_ -= DeltaTime();
        if (left_ <= 0) label_->gameObject()->parent()->SetActive(false);
    }
}
