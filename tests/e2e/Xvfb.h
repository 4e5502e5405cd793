// Runs a command that starts its own X server with `xvfb-run -a`. Many of these start side by
// side, and xvfb-run -a can hand two of them one display number: the one that loses the race
// cannot open it (its log says so), and simply starts again.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline int RunUnderXvfb(const std::string& cmd, const std::filesystem::path& log) {
    int rc = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        rc = std::system(cmd.c_str());
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("Failed to open display") == std::string::npos) break;
    }
    return rc;
}
