// soundgen OUTDIR: renders every game sound clip to OUTDIR/<name>.wav (PCM 16-bit mono 44.1 kHz).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tools/soundgen/Recipes.h"

namespace {

void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Little-endian RIFF written byte by byte, so the file is the same on any host.
std::string EncodeWav(const soundgen::Buffer& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, soundgen::kRate);
    Put32(out, soundgen::kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (const float x : samples) {
        const long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, x)) * 32767.0f);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // Write beside the target and rename, so an interrupted build never leaves half a clip.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }

    // Clips are independent, so they render side by side; each one's bytes depend only on its recipe.
    std::vector<std::future<std::string>> jobs;
    for (const soundgen::Clip& clip : soundgen::Clips())
        jobs.push_back(std::async(std::launch::async, [&clip] { return EncodeWav(clip.render()); }));

    int status = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const soundgen::Clip& clip = soundgen::Clips()[i];
        const std::filesystem::path path = dir / (std::string(clip.name) + ".wav");
        if (!WriteFile(path, jobs[i].get())) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
            status = 1;
        }
    }
    return status;
}
