// Build step of the page: the screens' templates expanded once, by the game's own template code,
// into one bundle the page reads without parsing text (Resources::UseExpanded).
//   template-pack ASSETS_DIR OUT PATH...      PATH: a template's path below ASSETS_DIR, without .json
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/core/Template.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: template-pack ASSETS_DIR OUT PATH...\n");
        return 2;
    }
    fw::Resources resources;
    resources.SetRoot(argv[1]);
    std::vector<std::string> paths(argv + 3, argv + argc);
    std::string bundle;
    try {
        bundle = fw::ExpandedTemplates(resources, paths);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "template-pack: %s\n", e.what());
        return 1;
    }
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(bundle.data(), 1, bundle.size(), f) != bundle.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "template-pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
