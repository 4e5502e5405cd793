#include "platform/web/WebSettings.h"

#include <emscripten.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace fw {

namespace {

// Our keys and values as a JSON object, prefix removed; {"ok":false,"why":...} when storage
// cannot be read. A lone UTF-16 half in a key or value (no text our writes make, but any script
// of the site may store one) becomes U+FFFD there alone, and the key is named, so one odd value
// never takes the others with it.
EM_JS(char*, cf_storage_read_all, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var out = { ok: true, values: {}, mended: [] };
    var mend = function(s) {
        var out = "", changed = false;
        for (var i = 0; i < s.length; ++i) {
            var c = s.charCodeAt(i);
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.length && s.charCodeAt(i + 1) >= 0xDC00 && s.charCodeAt(i + 1) <= 0xDFFF) {
                out += s[i] + s[i + 1];
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                out += String.fromCharCode(0xFFFD);
                changed = true;
            } else {
                out += s[i];
            }
        }
        return changed ? out : s;
    };
    try {
        var ls = window.localStorage;
        for (var i = 0; i < ls.length; ++i) {
            var k = ls.key(i);
            if (k === null || k.indexOf(p) !== 0) continue;
            var v = ls.getItem(k);
            if (v === null) continue;
            var key = mend(k.substring(p.length)), value = mend(v);
            if (key !== k.substring(p.length) || value !== v) out.mended.push(key);
            out.values[key] = value;
        }
    } catch (e) {
        out = { ok: false, why: String((e && e.name) || e) };
    }
    var s = JSON.stringify(out);
    var n = lengthBytesUTF8(s) + 1;
    var ptr = _malloc(n);
    stringToUTF8(s, ptr, n);
    return ptr;
});

// 1 when stored; 0 when the browser refused (the reason is kept for cf_storage_error).
EM_JS(int, cf_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        Module.cubefallStorageError = String((e && e.name) || e);
        return 0;
    }
});

EM_JS(int, cf_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        Module.cubefallStorageError = String((e && e.name) || e);
        return 0;
    }
});

EM_JS(char*, cf_storage_error, (), {
    var s = Module.cubefallStorageError || "refused";
    var n = lengthBytesUTF8(s) + 1;
    var ptr = _malloc(n);
    stringToUTF8(s, ptr, n);
    return ptr;
});

// The page's save lock: 1 this tab holds it, 0 another tab does (or this one handed it over).
EM_JS(int, cf_storage_owner, (), {
    var c = Module.cubefall;
    return !c || !c.saveLock || c.saveLock.owner() ? 1 : 0;
});

std::string Take(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

WebSettings::WebSettings() {
    const auto j = nlohmann::json::parse(Take(cf_storage_read_all(kPrefix)), nullptr, false);
    if (!j.is_object() || !j.value("ok", false)) {
        const std::string why = j.is_object() ? j.value("why", std::string("unreadable")) : "unreadable";
        problem_ = "the browser's storage cannot be read (" + why + ")";
        readFailed_ = true;
        Log::Write("settings: " + problem_ + "; the game starts afresh, keeps what it stores in memory and writes "
                   "nothing over the record it could not read");
        return;
    }
    for (const auto& [key, value] : j["values"].items())
        if (value.is_string()) values_[key] = value.get<std::string>();
    for (const auto& key : j["mended"])
        if (key.is_string())
            Log::Write("settings: the stored \"" + key.get<std::string>() +
                       "\" held a lone UTF-16 half, read with U+FFFD in its place; every other value is kept");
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
    if (Owner() && !cf_storage_remove((kPrefix + key).c_str()))
        Log::Write("settings: the browser refused to remove \"" + key + "\" (" + Take(cf_storage_error()) + ")");
}

void WebSettings::DeleteAll() {
    if (Owner())
        for (auto& [key, value] : values_) cf_storage_remove((kPrefix + key).c_str());
    values_.clear();
    unstored_.clear();
}

bool WebSettings::Owner() const { return cf_storage_owner() != 0; }

Settings::Storage WebSettings::StorageState() const {
    if (!Owner()) return Storage::OtherInstance;
    return problem_.empty() ? Storage::Ok : Storage::Failing;
}

void WebSettings::Flush() {
    if (!Owner()) return;  // another tab keeps the record; this one's values stay in memory
    if (readFailed_) return;  // a record may be there, unread: a fresh one must not replace it
    // Earlier refused writes are tried again too, so storage catches up once it has room.
    for (auto it = unstored_.begin(); it != unstored_.end();) {
        if (!cf_storage_set((kPrefix + it->first).c_str(), values_[it->first].c_str())) {
            const std::string why = Take(cf_storage_error());
            if (problem_.empty())
                Log::Write("settings: the browser refused to store \"" + it->first + "\" (" + why +
                           "); the game goes on, keeps it in memory and tries again at the next save");
            problem_ = "the browser refused to store \"" + it->first + "\" (" + why + ")";
            return;
        }
        it = unstored_.erase(it);
    }
    if (!problem_.empty()) Log::Write("settings: stored again");
    problem_.clear();
}

}  // namespace fw
