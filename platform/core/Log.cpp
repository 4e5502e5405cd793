/*
 * Keeps the process-wide sink that Write sends to; while it is empty, text goes to stderr with a
 * newline added.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace fw {
namespace {
// Built on first use, so logging works even during static initialization.
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
}  // namespace

void Log::Write(const std::string& text) {
    if (auto& sink = CurrentSink()) sink(text);
    else std::fprintf(stderr, "%s\n", text.c_str());
}

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

}  // namespace fw
