#include "platform/desktop/FileSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace fw {

namespace fs = std::filesystem;

namespace {

std::string Errno() { return std::strerror(errno); }

// Writes all of `text` to `fd`; false with errno set on failure.
bool WriteAll(int fd, const std::string& text) {
    size_t off = 0;
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileSettings::FileSettings(std::string path) : path_(std::move(path)) {
    const fs::path target(path_);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (TakeLock()) RemoveStaleTemporaries();
    Read();
}

FileSettings::~FileSettings() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

// One writer per data folder: two instances writing in turn would each overwrite the other's
// record. The lock goes with the process, so a killed game never leaves it held. A lock that
// cannot be taken for any other reason than its holder (a folder or a link at its name, no
// permission, no locks on this file system) says nothing about another instance, so nothing is
// written until it can be taken; each write tries again.
bool FileSettings::TakeLock() {
    if (lockFd_ >= 0) return true;
    if (otherInstance_) return false;
    const std::string lockPath = path_ + ".lock";
    const std::string was = problem_;
    folderReadOnly_ = false;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        problem_ = "cannot open " + lockPath + ": " + std::strerror(err);
        // A folder no one may write in: the player hears that saving fails, which is the cause.
        const fs::path target(path_);
        const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
        folderReadOnly_ = (err == EACCES || err == EROFS) && ::access(dir.c_str(), W_OK) != 0;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        problem_ = held ? "another instance is using " + path_ : "cannot lock " + lockPath + ": " + Errno();
        ::close(fd);
        if (held) {
            otherInstance_ = true;
            lockUnusable_ = false;
            Log::Write("settings: " + problem_ + "; this one plays without saving");
            return false;
        }
    } else {
        lockFd_ = fd;
        if (lockUnusable_) Log::Write("settings: " + lockPath + " is usable again");
        lockUnusable_ = false;
        problem_.clear();
        return true;
    }
    lockUnusable_ = true;
    if (problem_ != was) Log::Write("settings: " + problem_ + "; nothing is saved until it can be locked");
    return false;
}

// True for the names Write gives its temporary files ("<name>.tmp-PID-N") and the one an earlier
// version used ("<name>.tmp"); a player's own "<name>.tmpl" or "<name>.tmp.bak" is not one.
bool FileSettings::IsOwnTemporary(const std::string& name, const std::string& settingsName) {
    const std::string prefix = settingsName + ".tmp";
    if (name.rfind(prefix, 0) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    if (rest.empty()) return true;
    // "-PID-N": two runs of digits.
    size_t i = 0;
    for (int part = 0; part < 2; ++part) {
        if (i >= rest.size() || rest[i] != '-') return false;
        const size_t start = ++i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
        if (i == start) return false;
    }
    return i == rest.size();
}

void FileSettings::RemoveStaleTemporaries() {
    // Left by a run that was killed between creating its temporary file and the rename.
    const fs::path target(path_);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string own = target.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsOwnTemporary(name, own)) ::unlink(it->path().c_str());  // a link goes, not its target
    }
}

void FileSettings::Read() {
    // Non-blocking, so a FIFO planted at the name cannot hang the start.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;  // first run
        KeepAside("cannot be read (" + Errno() + ")", true);
        return;
    }
    struct stat st {};
    std::string text;
    std::string refusal;
    if (::fstat(fd, &st) != 0) refusal = "cannot be read (" + Errno() + ")";
    else if (!S_ISREG(st.st_mode)) refusal = "is not a regular file";
    else if (st.st_size > kMaxFileSize) refusal = "is larger than " + std::to_string(kMaxFileSize) + " bytes";
    else {
        char buf[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) { refusal = "cannot be read (" + Errno() + ")"; break; }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            // It may grow while we read.
            if (static_cast<long long>(text.size()) > kMaxFileSize) {
                refusal = "is larger than " + std::to_string(kMaxFileSize) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    if (!refusal.empty()) {
        KeepAside(refusal, true);
        return;
    }
    std::string why;
    if (!ParseText(text, mem_, &why)) {
        mem_.DeleteAll();
        KeepAside(why, true);
    } else if (!why.empty()) {
        // What is readable stays in use; the original is kept as it was for the player.
        KeepAside(why, false);
    }
}

// Keeps the file under a name of its own (an earlier damaged file from the same second is not
// replaced): moved when nothing of it is used, else copied, since the next write replaces it.
void FileSettings::KeepAside(const std::string& why, bool move) {
    if (otherInstance_) {
        Log::Write("settings: " + path_ + " " + why + "; left for the instance that owns it");
        return;
    }
    if (lockFd_ < 0) {
        // Kept aside by the first write that holds the lock, before it replaces the file.
        Log::Write("settings: " + path_ + " " + why + "; kept aside once the folder can be locked");
        pendingAside_ = why;
        pendingMove_ = move;
        return;
    }
    const std::string base = path_ + ".damaged-" + std::to_string(std::time(nullptr));
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
    bool kept = false;
    if (move) {
        kept = std::rename(path_.c_str(), aside.c_str()) == 0;
    } else {
        // Copy without following links at either end, read no more than a settings file holds.
        const int in = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        const int out = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        std::string bytes;
        if (in >= 0) {
            char buf[16384];
            ssize_t n;
            while ((n = ::read(in, buf, sizeof buf)) > 0 && static_cast<long long>(bytes.size()) <= kMaxFileSize)
                bytes.append(buf, static_cast<size_t>(n));
        }
        kept = in >= 0 && out >= 0 && WriteAll(out, bytes) && ::fsync(out) == 0;
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        if (!kept) ::unlink(aside.c_str());
    }
    if (kept) {
        Log::Write("settings: " + path_ + " " + why + "; kept as " + aside);
        damage_.keptAs = fs::path(aside).filename().string();
        damage_.partly = !move;
    }
    else Log::Write("settings: " + path_ + " " + why + " and could not be kept: " + Errno());
}

namespace {

// The values of a settings text that is no longer JSON as a whole. Write puts every entry on a
// line of its own (a JSON string holds no raw line break), so each line is read by itself: a bad
// byte costs the entry it is in, not the file. Returns how many lines could not be read.
int RecoverLines(const std::string& text, MemorySettings& out, std::string& dropped) {
    int unreadable = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto trim = [&line] {
            const size_t a = line.find_first_not_of(" \t\r");
            const size_t b = line.find_last_not_of(" \t\r");
            line = a == std::string::npos ? std::string() : line.substr(a, b - a + 1);
        };
        trim();
        if (!line.empty() && line.front() == '{') line.erase(0, 1);
        trim();
        if (!line.empty() && line.back() == '}') line.pop_back();
        trim();
        if (!line.empty() && line.back() == ',') line.pop_back();
        trim();
        if (line.empty()) continue;
        const nlohmann::json j = nlohmann::json::parse("{" + line + "}", nullptr, false);
        if (!j.is_object()) {
            ++unreadable;
            continue;
        }
        for (auto& [k, v] : j.items()) {
            if (v.is_string()) out.SetString(k, v.get<std::string>());
            else dropped += (dropped.empty() ? "" : ", ") + k;
        }
    }
    return unreadable;
}

}  // namespace

bool FileSettings::ParseText(const std::string& text, MemorySettings& out, std::string* why) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    std::string dropped;
    if (j.is_discarded()) {
        MemorySettings kept;
        const int unreadable = RecoverLines(text, kept, dropped);
        if (kept.Values().empty()) {
            if (why) *why = "is not JSON";
            return false;
        }
        for (auto& [k, v] : kept.Values()) out.SetString(k, v);
        if (why) {
            *why = "is damaged (" + std::to_string(unreadable) + (unreadable == 1 ? " line" : " lines") +
                   " could not be read";
            if (!dropped.empty()) *why += "; values that are not text: " + dropped;
            *why += ")";
        }
        return true;
    }
    if (!j.is_object()) {
        if (why) *why = "is not a JSON object";
        return false;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_string()) out.SetString(k, v.get<std::string>());
        else dropped += (dropped.empty() ? "" : ", ") + k;
    }
    if (why) *why = dropped.empty() ? "" : "holds values that are not text (" + dropped + ")";
    return true;
}

std::string FileSettings::FormatText(const MemorySettings& values) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values.Values()) j[k] = v;
    // Keys and values may hold any bytes; invalid UTF-8 is stored replaced, not thrown.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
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

void FileSettings::Write() {
    // The other instance's record stays as it wrote it; without the lock no one can tell.
    if (lockFd_ < 0) {
        const bool wasUnusable = lockUnusable_;
        if (!TakeLock()) return;
        if (wasUnusable) RemoveStaleTemporaries();
        if (!pendingAside_.empty()) {
            const std::string why = std::exchange(pendingAside_, {});
            KeepAside(why, pendingMove_);
        }
    }
    const std::string text = FormatText(mem_);
    const fs::path target(path_);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    auto fail = [this](const std::string& what) {
        const std::string was = problem_;
        problem_ = what + ": " + Errno();
        if (problem_ != was) Log::Write("settings: " + problem_);
    };
    // A name of our own, created new: nothing planted at it (a link, another instance's
    // half-written file) is followed or reused.
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++tmpCounter_);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("cannot write " + tmp);
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
        fail("cannot write " + tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return;
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        fail("cannot replace " + path_);
        ::unlink(tmp.c_str());
        return;
    }
    // The rename itself is durable once the folder is synced.
    const int dfd = ::open(target.has_parent_path() ? target.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (!problem_.empty()) Log::Write("settings: " + path_ + " is written again");
    problem_.clear();
}

std::string FileSettings::DefaultFolder(std::string* note) {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && *x == '/') return std::string(x) + "/cubefall";
    std::string said;
    if (x && *x) said = "XDG_DATA_HOME (" + std::string(x) + ") is not an absolute path and is ignored";
    if (const char* h = std::getenv("HOME"); h && *h) {
        if (note) *note = said;
        return std::string(h) + "/.local/share/cubefall";
    }
    std::error_code ec;
    fs::path here = fs::absolute("cubefall-data", ec);
    if (ec) here = "cubefall-data";
    if (note)
        *note = (said.empty() ? std::string() : said + "; ") + "no HOME is set: the game is saved in " + here.string();
    return here.string();
}

}  // namespace fw
