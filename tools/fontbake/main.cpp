// fontbake: bakes the text font the game draws its labels with, for exactly the characters
// its texts, templates and code use.
//
//   fontbake --font wqy-microhei.ttc --size 48 --out-png font.png --out-json font.json
//            [--chars FILE]... [--scan DIR]... [--padding N] [--preview FILE TEXT]
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/gles2/BakedFont.h"
#include "tools/fontbake/Baker.h"
#include "tools/fontbake/CharSet.h"
#include "tools/fontbake/Preview.h"

namespace {

// There is no option for onedge or spacing, so these keep the defaults of BakeOptions.
struct Options {
    std::string font, png, json, previewFile, previewText;
    std::vector<std::string> chars, scans;
    fontbake::BakeOptions bake;
};

const char* const kUsage =
    "usage: fontbake --font TTC --size PX --out-png FILE --out-json FILE [--chars FILE]... [--scan DIR]...\n"
    "                [--padding N] [--preview FILE TEXT]";

// Demands that stoi use up the whole value: "48px" stops after 2 of 4 characters and is refused.
// An empty value passes that test as 0 == 0, but v is then 0, below the lower bounds of 4 and 1
// used here.
int WholeNumber(const std::string& arg, const std::string& value, int lo, int hi) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != value.size() || v < lo || v > hi)
        throw std::runtime_error(arg + " needs a whole number " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const int values = arg == "--preview" ? 2 : 1;
        // Checked before argv is read: with argc 3 and --preview at 1, 1 + 2 >= 3 reports the
        // missing TEXT. An unknown option in last place gets this message too.
        if (i + values >= argc) throw std::runtime_error("missing value after " + arg + "\n" + kUsage);
        const std::string value = argv[++i];
        if (arg == "--font") o.font = value;
        else if (arg == "--size") o.bake.size = WholeNumber(arg, value, 4, 512);
        else if (arg == "--padding") o.bake.padding = WholeNumber(arg, value, 1, 64);
        else if (arg == "--out-png") o.png = value;
        else if (arg == "--out-json") o.json = value;
        else if (arg == "--chars") o.chars.push_back(value);
        else if (arg == "--scan") o.scans.push_back(value);
        else if (arg == "--preview") o.previewFile = value, o.previewText = argv[++i];
        else throw std::runtime_error("unknown option " + arg + "\n" + kUsage);
    }
    if (o.font.empty() || o.png.empty() || o.json.empty()) throw std::runtime_error(kUsage);
    return o;
}

// Pads to at least four digits, U+0041, and grows for larger code points, U+1F600.
std::string Describe(char32_t cp, const std::string& origin) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
    return std::string(hex) + " (first seen in " + origin + ")";
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing brings out errors still hidden in the buffer. A file that could not be opened ends
    // here as well, because the stream has already failed.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options o = ParseOptions(argc, argv);
        // Opened before the texts are gathered, so a bad font path fails before any scanning.
        const fontbake::FontFile font(o.font);

        fontbake::CharSet set;
        // The --chars files come before the scanned directories, whatever their order on the
        // command line, so they win as the first origin.
        for (const std::string& f : o.chars) set.AddFile(f);
        for (const std::string& d : o.scans) set.ScanDir(d, std::cerr);
        std::vector<char32_t> wanted;
        // The map is sorted and holds a code point once, which gives Bake distinct characters in
        // code point order.
        for (const auto& [cp, origin] : set.chars()) wanted.push_back(cp);

        const fontbake::BakedFontImage baked = font.Bake(wanted, o.bake);
        // The lookup with at() cannot fail: missing holds only characters that came from this set.
        for (char32_t cp : baked.missing)
            std::cerr << "fontbake: " << Describe(cp, set.chars().at(cp)) << " is not in the font; skipped\n";

        // One channel, with rows that follow each other without gaps, so the stride equals the
        // width.
        if (!stbi_write_png(o.png.c_str(), baked.width, baked.height, 1, baked.pixels.data(), baked.width))
            throw std::runtime_error("cannot write " + o.png);
        // Kept in a variable because the preview loads this same text; only the file gets the
        // final newline.
        const std::string json = fontbake::ToJson(baked, o.bake).dump();
        WriteText(o.json, json + "\n");

        if (!o.previewFile.empty()) {
            // Read back through the game's own loader, so the preview also proves the file.
            fw::BakedFont loaded;
            std::string error;
            if (!loaded.Load(json, &error)) throw std::runtime_error("baked font does not load: " + error);
            // Uses the pixels still in memory, so the written PNG is not read back.
            const fontbake::RgbImage img = fontbake::RenderPreview(loaded, baked.pixels, o.previewText, {20, 36, 96});
            if (!stbi_write_png(o.previewFile.c_str(), img.width, img.height, 3, img.rgb.data(), img.width * 3))
                throw std::runtime_error("cannot write " + o.previewFile);
        }
        std::cout << "fontbake: " << baked.glyphs.size() << " glyphs in " << baked.width << " x " << baked.height << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Errors thrown above end here as one message and exit code 1. Files written before the
        // error stay on disk.
        std::cerr << "fontbake: " << e.what() << "\n";
        return 1;
    }
}
