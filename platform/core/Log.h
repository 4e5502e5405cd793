// The platform's log: one sink per process, stderr unless a backend or a test replaces it.
#pragma once
#include <functional>
#include <string>

namespace fw {

class Log {
public:
    using Sink = std::function<void(const std::string&)>;
    static void Write(const std::string& text);
    // Returns the previous sink so a test can restore it.
    static Sink SetSink(Sink sink);
};

}  // namespace fw
