// artgen: draws every sprite the game lists in sprites.json and packs them into one atlas.
//
//   artgen --sprites assets/sprites.json --font wqy-microhei.ttc
//          --png out/atlas.png --json out/atlas.json [--preview DIR]
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/SpriteCatalog.h"
#include "tools/artgen/Atlas.h"
#include "tools/artgen/Font.h"
#include "tools/artgen/Painters.h"
#include "tools/artgen/Preview.h"

namespace {

// A path left empty means the option was not given; ParseOptions and main test for that to decide
// which outputs are wanted.
struct Options {
    std::string sprites, font, png, json, preview;
};

// Reads strict name and value pairs, so the last word of the line must be a value. A repeated
// option keeps its last value.
Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) throw std::runtime_error("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--sprites") o.sprites = value;
        else if (arg == "--font") o.font = value;
        else if (arg == "--png") o.png = value;
        else if (arg == "--json") o.json = value;
        else if (arg == "--preview") o.preview = value;
        else throw std::runtime_error("unknown option " + arg);
    }
    // --png and --json come as a pair or not at all, and without them --preview is required, so an
    // accepted command line has at least one output to write.
    if (o.sprites.empty() || o.font.empty() || (o.png.empty() != o.json.empty()) ||
        (o.png.empty() && o.preview.empty()))
        throw std::runtime_error(
            "usage: artgen --sprites sprites.json --font font.ttc --png atlas.png --json atlas.json [--preview DIR]");
    return o;
}

struct Wanted {
    std::string name;
    int w, h;
    int shrink = 1;  // stored at 1/shrink of its natural size in the atlas, drawn at full size
};

std::vector<Wanted> ReadSpriteList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    // The game's own reader: the atlas holds exactly what the game will look for.
    std::vector<Wanted> out;
    // Keeps the order of the list: main uses one index for an entry here, its drawn sprite and its
    // stored copy.
    for (const fw::SpriteEntry& s : fw::ParseSpriteList(text.str(), path).sprites) out.push_back({s.name, s.width, s.height, s.shrink});
    return out;
}

// Enough samples per pixel for small art; big art is smooth and anti-aliased analytically.
int SupersampleFor(int w, int h) { return std::clamp(600 / std::max(w, h), 1, 4); }

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options opt = ParseOptions(argc, argv);
        const std::vector<Wanted> wanted = ReadSpriteList(opt.sprites);
        const artgen::Font font(opt.font);
        const artgen::Painters painters = artgen::AllPainters(font);

        // Names are checked before any drawing, so one run reports every missing painter, and the
        // workers below can use the result of Find without a test.
        std::vector<std::string> unknown;
        for (const Wanted& s : wanted)
            if (!painters.Find(s.name)) unknown.push_back(s.name);
        if (!unknown.empty()) {
            for (const std::string& name : unknown)
                std::fprintf(stderr, "artgen: %s: no painter draws sprite \"%s\"; add one in tools/artgen/\n",
                             opt.sprites.c_str(), name.c_str());
            return 1;
        }

        // Sized up front so that each worker writes only its own slot: no lock is needed, and the
        // order stays that of the list whichever thread finishes first.
        std::vector<artgen::Sprite> sprites(wanted.size());
        std::atomic<size_t> next{0};
        std::exception_ptr failure;
        std::atomic<bool> failed{false};
        // Run by every thread at once. The atomic next++ hands each index to one thread, and a
        // failure anywhere stops the others before their next sprite.
        auto work = [&] {
            for (size_t i; (i = next++) < wanted.size() && !failed;) {
                try {
                    const Wanted& s = wanted[i];
                    // Integer division sets the samples: a longer side of 100 gives 6, held to 4;
                    // 300 gives 2; above 600 gives 0, raised to 1.
                    artgen::Canvas canvas(s.w, s.h, SupersampleFor(s.w, s.h));
                    (*painters.Find(s.name))(canvas);
                    sprites[i] = {s.name, canvas.Resolve()};
                } catch (...) {
                    // An exception leaving a std::thread would end the program, so it is kept
                    // here. The exchange lets only the first thrower write failure.
                    if (!failed.exchange(true)) failure = std::current_exception();
                }
            }
        };
        // hardware_concurrency may return 0 when it cannot tell, hence the lower bound of 1.
        const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
        std::vector<std::thread> pool;
        // Starts at 1 because the calling thread is a worker too.
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        // All threads must be joined before failure and sprites are read.
        for (std::thread& t : pool) t.join();
        if (failure) std::rethrow_exception(failure);

        if (!opt.png.empty()) {
            // Shrinks a copy, because the preview below still needs the sprites at full size.
            std::vector<artgen::Sprite> stored = sprites;
            for (size_t i = 0; i < stored.size(); ++i)
                if (wanted[i].shrink > 1) stored[i].image = artgen::Shrink(stored[i].image, wanted[i].shrink);
            const artgen::Image atlas = artgen::PackAtlas(stored);
            artgen::WritePng(opt.png, atlas);
            // Older builds left an uncompressed copy beside the PNG; the game reads the PNG alone.
            const std::string raw = opt.png.size() > 4 && opt.png.compare(opt.png.size() - 4, 4, ".png") == 0
                                        ? opt.png.substr(0, opt.png.size() - 4) + ".rgba"
                                        : opt.png + ".rgba";
            // The result is ignored, so it is no error when there is no such file. For
            // out/atlas.png the name is out/atlas.rgba.
            std::remove(raw.c_str());
            artgen::WriteText(opt.json, artgen::AtlasJson(atlas, stored));
            std::printf("artgen: %zu sprites in a %d x %d atlas\n", stored.size(), atlas.w, atlas.h);
        }
        if (!opt.preview.empty()) artgen::WritePreview(opt.preview, sprites, font);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
}
