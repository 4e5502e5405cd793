// The desktop entry point. Until the window exists it plays through the headless driver.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/DesktopMain.h"
#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "platform/headless/FileSettings.h"
#include "platform/headless/RecordingAudio.h"

static void Usage() {
    std::fprintf(stderr,
                 "usage: cubefall [--headless] [--seed N] [--data DIR] [--step SECONDS] [--channel N] [--clear-data]\n"
                 "                [--test-level N] [--test-colors R,Y,G,B,P] [--test-tendency T] [--script FILE [--hidden]]\n"
                 "  --headless  read driver commands on standard input, answer JSON lines\n"
                 "  --script    open the window and replay driver commands from FILE (screenshot PATH saves it)\n");
}

int main(int argc, char** argv) {
    GameOptions options;
    double step = 1.0 / 60.0;
    bool dataGiven = false;
    bool headless = false;
    DesktopOptions desktop;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "cubefall: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (a == "--headless") {
                headless = true;
            } else if (a == "--channel") {
                options.channel = std::stoi(value("--channel"));
            } else if (a == "--clear-data") {
                options.clearData = true;
            } else if (a == "--test-level") {
                options.testLevel = std::stoi(value("--test-level"));
            } else if (a == "--test-colors") {
                // Five counts adding up to 100, e.g. 20,20,20,20,20.
                const std::string v = value("--test-colors");
                int sum = 0;
                size_t at = 0;
                for (int k = 0; k < 5; ++k) {
                    const size_t comma = v.find(',', at);
                    if ((k < 4) == (comma == std::string::npos)) throw std::invalid_argument("counts");
                    options.testColors[k] = std::stoi(v.substr(at, comma - at));
                    if (options.testColors[k] < 1) throw std::invalid_argument("counts");
                    sum += options.testColors[k];
                    at = comma + 1;
                }
                if (sum != 100) throw std::invalid_argument("counts");
                options.testData = true;
            } else if (a == "--test-tendency") {
                options.testTendency = std::stof(value("--test-tendency"));
            } else if (a == "--script") {
                desktop.script = value("--script");
            } else if (a == "--hidden") {
                desktop.visible = false;
            } else if (a == "--seed") {
                options.seed = static_cast<uint32_t>(std::stoul(value("--seed")));
                options.seeded = true;
            } else if (a == "--data") {
                options.dataDir = value("--data");
                dataGiven = true;
            } else if (a == "--step") {
                step = std::stod(value("--step"));
                if (!(step > 0 && step <= 1)) throw std::invalid_argument("step");
            } else if (a == "--help" || a == "-h") {
                Usage();
                return 0;
            } else {
                std::fprintf(stderr, "cubefall: unknown option %s\n", a.c_str());
                Usage();
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "cubefall: bad value for %s\n", a.c_str());
            return 2;
        }
    }
    if (!headless) {
        desktop.step = step;
        return RunDesktop(options, desktop);
    }
    try {
        std::unique_ptr<fw::Settings> settings;
        if (dataGiven) settings = std::make_unique<fw::FileSettings>(options.dataDir + "/settings.json");
        else settings = std::make_unique<fw::MemorySettings>();
        auto audio = std::make_unique<fw::RecordingAudio>();
        fw::RecordingAudio& recorder = *audio;
        GameScene game(options, std::move(settings), std::move(audio));
        HeadlessDriver driver(game, recorder, step);
        return driver.Run(std::cin, std::cout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cubefall: %s\n", e.what());
        return 1;
    }
}
