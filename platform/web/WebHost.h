// The page as the host application: each call goes by its operation name to the page's host
// object (web/page.js; a page that embeds the game may put its own there), and the page's
// reports come back through the exported report entry (app/WebMain.cpp). Calls are recorded
// too, for the page's driver entry.
#pragma once
#include "platform/headless/RecordingHost.h"

namespace fw {

class WebHost : public RecordingHost {
public:
    // Until set, calls are not kept (a long visit would only grow the record).
    bool recording = false;
    void Call(const std::string& method) override;
    void Call(const std::string& method, bool arg) override;
};

}  // namespace fw
