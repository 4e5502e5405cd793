#include "support/SaveNotice.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "support/Texts.h"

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

void SaveNotice::Tell(const std::string& key, const std::vector<std::string>& args) {
    const Message m{key, args};
    if (std::find(queue_.begin(), queue_.end(), m) != queue_.end()) return;
    queue_.push_back(m);
    if (queue_.size() == 1) ShowFront();
}

void SaveNotice::ShowFront() {
    const Message& m = queue_.front();
    // A text without values follows a change of language while it shows.
    label_->text = m.args.empty() ? "@" + m.key : Tr(m.key, m.args);
    label_->gameObject()->parent()->SetActive(true);
    left_ = kShowSeconds;
}

void SaveNotice::Update() {
    fw::Settings* settings = scene().settings;
    const fw::Settings::Storage now = settings ? settings->StorageState() : fw::Settings::Storage::Ok;
    if (now != told_) {
        // Each change is said once: the problem when it starts, the relief when it ends.
        switch (now) {
            case fw::Settings::Storage::Failing: Tell(kNotSaving); break;
            case fw::Settings::Storage::OtherInstance: Tell(kOtherInstance); break;
            case fw::Settings::Storage::LockUnusable: Tell(kLockUnusable); break;
            case fw::Settings::Storage::Ok: Tell(kSavingAgain); break;
        }
        told_ = now;
    }
    if (!damageTold_ && settings) {
        // A damaged file found at the start, once the store has kept it aside.
        const fw::Settings::Damage d = settings->FoundDamaged();
        if (!d.keptAs.empty()) {
            damageTold_ = true;
            Tell(d.partly ? kPartlyKept : kKeptAside, {d.keptAs});
        }
    }
    if (left_ > 0) {
        left_ -= DeltaTime();
        if (left_ <= 0) {
            queue_.pop_front();
            if (!queue_.empty()) ShowFront();
            else label_->gameObject()->parent()->SetActive(false);
        }
    }
}
