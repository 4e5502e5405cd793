/*
 * Forwards each call by name to the page's host object after the inherited recorder has noted it,
 * and empties the record at once unless `recording` is set.
 */
#include "platform/web/WebHost.h"

#include <emscripten.h>

namespace fw {

namespace {

// hasArg 0: no argument. A host that lacks the operation, or throws, is logged and skipped.
EM_JS(void, cf_host_call, (const char* method, int hasArg, int arg), {
    var name = UTF8ToString(method);
    var host = Module.cubefall && Module.cubefall.host;
    if (!host || typeof host[name] !== "function") {
        console.warn("cubefall: the page host has no " + name);
        return;
    }
    try {
        // The int becomes a JavaScript boolean again, so the host gets true or false, not 1 or 0.
        if (hasArg) host[name](!!arg); else host[name]();
    } catch (e) {
        console.error("cubefall: host " + name + " failed: " + e);
    }
});

}  // namespace

void WebHost::Call(const std::string& method) {
    RecordingHost::Call(method);
    // Empties the whole list, so calls kept earlier go too once `recording` is off.
    if (!recording) calls.clear();
    cf_host_call(method.c_str(), 0, 0);
}

void WebHost::Call(const std::string& method, bool arg) {
    RecordingHost::Call(method, arg);
    if (!recording) calls.clear();
    cf_host_call(method.c_str(), 1, arg ? 1 : 0);
}

}  // namespace fw
