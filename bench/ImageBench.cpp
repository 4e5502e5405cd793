// Reading the game's pictures at start-up: the atlas and the font as the desktop reads them,
// each beside the general reader (stb_image) on the same file, its anchor.
#include <benchmark/benchmark.h>

#include <string>

#include <stb/stb_image.h>

#include "app/DataDir.h"
#include "platform/gles2/Image.h"

namespace {

void ReadOwn(benchmark::State& state, const char* file, int channels) {
    const std::string path = FindDataDir() + "/" + file;
    for (auto _ : state) {
        fw::Image img;
        std::string err;
        if (!fw::LoadPng(path, channels, img, &err)) state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(img.pixels.data());
    }
}

void ReadGeneral(benchmark::State& state, const char* file, int channels) {
    const std::string path = FindDataDir() + "/" + file;
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, channels);
        if (!data) state.SkipWithError(path.c_str());
        benchmark::DoNotOptimize(data);
        stbi_image_free(data);
    }
}

BENCHMARK_CAPTURE(ReadOwn, Atlas, "atlas.png", 4)->Name("BM_LoadPngAtlas")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadGeneral, Atlas, "atlas.png", 4)->Name("BM_LoadPngAtlasGeneral")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadOwn, Font, "font.png", 1)->Name("BM_LoadPngFont")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadGeneral, Font, "font.png", 1)->Name("BM_LoadPngFontGeneral")->Unit(benchmark::kMillisecond);

}  // namespace
