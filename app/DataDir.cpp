/*
 * Finds the data folder from the running program's own path, read from /proc.
 */
#include "app/DataDir.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string FindDataDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path dir = self.parent_path();
    // The build's folder is tried first, so it wins when both exist.
    for (const fs::path& candidate : {dir / "assets", dir / ".." / "share" / "cubefall"})
        if (fs::is_regular_file(candidate / "sprites.json", ec)) return fs::weakly_canonical(candidate, ec).string();
    return {};
}
