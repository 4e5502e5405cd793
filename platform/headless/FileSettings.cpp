/*
 * Keeps text settings in memory and mirrors them to one JSON file, an object whose values are all
 * strings. The constructor loads the file once. After that each change goes to the in-memory store
 * first and then through Write, which saves the whole store again, so a failed save leaves the new
 * value in memory and clears lastWriteOk_.
 */
#include "platform/headless/FileSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace fw {

namespace fs = std::filesystem;

FileSettings::FileSettings(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // first run
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("not an object");
        for (auto& [k, v] : j.items()) {
            if (!v.is_string()) throw std::runtime_error("value of " + k + " is not text");
            mem_.SetString(k, v.get<std::string>());
        }
    } catch (const std::exception& e) {
        // Keep the unreadable file for the player, start empty. A name of its own, so an
        // earlier damaged file from the same second is not replaced.
        const std::string base = path_ + ".damaged-" + std::to_string(std::time(nullptr));
        std::string aside = base;
        // The first clash gets "-2", the next "-3", until a free name turns up.
        for (int n = 2; fs::exists(aside); ++n) aside = base + "-" + std::to_string(n);
        std::error_code ec;
        fs::rename(path_, aside, ec);
        if (ec) fs::copy_file(path_, aside, ec);  // the next write replaces the original
        // A successful copy clears the error left by the rename, so ec is set here only if both
        // attempts failed.
        if (ec) Log::Write("settings: " + path_ + " is damaged (" + e.what() + ") and could not be kept: " + ec.message());
        else Log::Write("settings: " + path_ + " is damaged (" + e.what() + "); kept as " + aside);
        // Entries read before the bad one are already in the store, so they are dropped too. This
        // clears memory only and writes nothing to disk.
        mem_.DeleteAll();
    }
}

void FileSettings::SetString(const std::string& key, const std::string& value) {
    mem_.SetString(key, value);
    Write();
}

void FileSettings::DeleteKey(const std::string& key) {
    mem_.DeleteKey(key);
    Write();
}

void FileSettings::DeleteAll() {
    mem_.DeleteAll();
    Write();
}

// The text goes to a temporary file beside the target, which then takes the target's name in one
// step: a crash midway leaves the old settings whole.
void FileSettings::Write() {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : mem_.Values()) j[k] = v;
    const std::string text = j.dump(1);
    const fs::path target(path_);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = path_ + ".tmp";
    // Stays false through every early return below.
    lastWriteOk_ = false;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        Log::Write("settings: cannot write " + tmp + ": " + std::strerror(errno));
        return;
    }
    size_t off = 0;
    // write may take only part of the text, so off tracks how much has gone out.
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            Log::Write("settings: cannot write " + tmp + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return;
        }
        off += static_cast<size_t>(n);
    }
    // Synced before the rename, or a power cut could leave the new name on incomplete contents.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::Write("settings: cannot replace " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return;
    }
    // The rename itself is durable once the folder is synced.
    if (target.has_parent_path()) {
        const int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) { ::fsync(dfd); ::close(dfd); }
    }
    lastWriteOk_ = true;
}

// A variable that is set but empty counts as unset; with neither usable, the folder is relative to
// the working directory.
std::string FileSettings::DefaultFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/cubefall";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/cubefall";
    return "cubefall-data";
}

}  // namespace fw
