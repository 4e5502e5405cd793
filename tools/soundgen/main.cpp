// soundgen [--wav] OUTDIR: renders every game sound clip to OUTDIR/<name>.wav (PCM 16-bit mono
// 44.1 kHz), the music to OUTDIR/bgm.ogg (Ogg Vorbis); --wav writes the music as WAV too, as
// the reference the Ogg copy is checked against.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tools/soundgen/Recipes.h"
#include "tools/soundgen/Vorbis.h"

namespace {

// Vorbis quality for the music: about 60 kbit/s for this mono tune, clean to the ear.
constexpr float kMusicQuality = 0.2f;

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
    const bool wavToo = argc == 3 && std::string(argv[1]) == "--wav";
    if (argc != 2 && !wavToo) {
        std::fprintf(stderr, "usage: soundgen [--wav] OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }

    // Clips are independent, so they render side by side; each one's bytes depend only on its recipe.
    struct Out {
        std::string wav, ogg;
    };
    std::vector<std::future<Out>> jobs;
    for (const soundgen::Clip& clip : soundgen::Clips())
        jobs.push_back(std::async(std::launch::async, [&clip, wavToo] {
            const soundgen::Buffer samples = clip.render();
            // The long music loop compresses; effects are short and stay PCM.
            const bool music = std::string(clip.name) == "bgm";
            Out out;
            if (!music || wavToo) out.wav = EncodeWav(samples);
            if (music) out.ogg = soundgen::EncodeVorbis(samples, kMusicQuality);
            return out;
        }));

    // A PCM copy of the music left by an older build would only mislead.
    if (!wavToo) std::filesystem::remove(dir / "bgm.wav", ec);
    int status = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const soundgen::Clip& clip = soundgen::Clips()[i];
        Out out;
        try {
            out = jobs[i].get();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "soundgen: %s: %s\n", clip.name, e.what());
            status = 1;
            continue;
        }
        for (auto [ext, bytes] : {std::pair{".wav", &out.wav}, {".ogg", &out.ogg}}) {
            if (bytes->empty()) continue;
            const std::filesystem::path path = dir / (std::string(clip.name) + ext);
            if (!WriteFile(path, *bytes)) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
                status = 1;
            }
        }
    }
    return status;
}
