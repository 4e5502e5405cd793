#include "platform/web/WebSettings.h"

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace fw {

namespace {

// Our keys and values as a JSON object, prefix removed; "{}" when storage cannot be read.
EM_JS(char*, cf_storage_read_all, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var out = {};
    try {
        var ls = window.localStorage;
        for (var i = 0; i < ls.length; ++i) {
            var k = ls.key(i);
            if (k !== null && k.indexOf(p) === 0) out[k.substring(p.length)] = ls.getItem(k);
        }
    } catch (e) {
        console.warn("cubefall: localStorage cannot be read: " + e);
    }
    var s = JSON.stringify(out);
    var n = lengthBytesUTF8(s) + 1;
    var ptr = _malloc(n);
    stringToUTF8(s, ptr, n);
    return ptr;
});

// 1 when stored; 0 when the browser refused (the reason goes to the log).
EM_JS(int, cf_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        Module.cubefallStorageError = String((e && e.name) || e);
        return 0;
    }
});

EM_JS(void, cf_storage_remove, (const char* key), {
    try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});

EM_JS(char*, cf_storage_error, (), {
    var s = Module.cubefallStorageError || "refused";
    var n = lengthBytesUTF8(s) + 1;
    var ptr = _malloc(n);
    stringToUTF8(s, ptr, n);
    return ptr;
});

std::string Take(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

WebSettings::WebSettings() {
    const std::string text = Take(cf_storage_read_all(kPrefix));
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_string()) values_[it.key()] = it->get<std::string>();
}

bool WebSettings::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string WebSettings::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void WebSettings::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    unstored_[key] = true;
    Flush();
}

void WebSettings::DeleteKey(const std::string& key) {
    values_.erase(key);
    unstored_.erase(key);
    cf_storage_remove((kPrefix + key).c_str());
}

void WebSettings::DeleteAll() {
    for (auto& [key, value] : values_) cf_storage_remove((kPrefix + key).c_str());
    values_.clear();
    unstored_.clear();
}

void WebSettings::Flush() {
    // Earlier refused writes are tried again too, so storage catches up once it has room.
    for (auto it = unstored_.begin(); it != unstored_.end();) {
        if (!cf_storage_set((kPrefix + it->first).c_str(), values_[it->first].c_str())) {
            const std::string why = Take(cf_storage_error());
            if (!refusing_)
                Log::Write("settings: the browser refused to store \"" + it->first + "\" (" + why +
                           "); the game goes on and keeps it in memory for this visit");
            refusing_ = true;
            return;
        }
        it = unstored_.erase(it);
    }
    if (refusing_) Log::Write("settings: stored again");
    refusing_ = false;
}

}  // namespace fw
