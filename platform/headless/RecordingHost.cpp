/*
 * Turns the recorded calls into text in call order, emptying the record once they are taken.
 */
#include "platform/headless/RecordingHost.h"

namespace fw {

std::string RecordingHost::Record::Text() const {
    // Tests whether an argument was given, not its value: a recorded false still prints "(false)".
    if (!arg) return method;
    return method + (*arg ? "(true)" : "(false)");
}

void RecordingHost::Call(const std::string& method) { calls.push_back({method, std::nullopt}); }

void RecordingHost::Call(const std::string& method, bool arg) { calls.push_back({method, arg}); }

std::vector<std::string> RecordingHost::Take() {
    std::vector<std::string> out;
    for (const Record& r : calls) out.push_back(r.Text());
    calls.clear();
    return out;
}

}  // namespace fw
