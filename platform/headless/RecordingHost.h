// Headless host: no advert is shown; every call is recorded, for tests and the headless
// driver. Reports are sent by hand through Report().
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/HostBridge.h"

namespace fw {

class RecordingHost : public HostBridge {
public:
    struct Record {
        std::string method;
        std::optional<bool> arg;  // none: the method takes no argument
        bool operator==(const Record&) const = default;
        // "PlayBanner", "PlayRewardVideo(true)".
        std::string Text() const;
    };
    std::vector<Record> calls;  // in call order

    void Call(const std::string& method) override;
    void Call(const std::string& method, bool arg) override;
    // The calls as texts, and forgets them.
    std::vector<std::string> Take();
};

}  // namespace fw
