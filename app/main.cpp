// The desktop entry point. Until the window exists it plays through the headless driver.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "app/DesktopMain.h"
#include "app/GameScene.h"
#include "app/HeadlessDriver.h"
#include "app/OptionValues.h"
#include "game/GameData.h"
#include "platform/desktop/FileSettings.h"
#include "platform/headless/RecordingAudio.h"
#include "support/Texts.h"

// Below this a frame is too short for the driver's frame counts to mean anything.
static constexpr double kMinStep = 0.0001;

// Printed for --help, which exits with 0, and for an unknown option, which exits with 2.
static void Usage() {
    std::fprintf(stderr,
                 "usage: cubefall [--headless] [--seed N] [--data DIR] [--step SECONDS] [--channel N] [--clear-data]\n"
                 "                [--test-level N] [--test-colors R,Y,G,B,P] [--test-tendency T] [--script FILE [--hidden]]\n"
                 "                [--lang zh|en]\n"
                 "  --headless  read driver commands on standard input, answer JSON lines\n"
                 "  --script    open the window and replay driver commands from FILE (screenshot PATH saves it)\n"
                 "  --lang      the language shown (else the stored choice, else the system's; the driver: zh)\n");
}

// Reads the options from left to right, a later one overwriting an earlier, then either hands over
// to RunDesktop or builds the scene here and runs the driver on standard input. The first bad
// option ends the program with 2 before a window or scene exists; an exception in the headless run
// ends it with 1.
int main(int argc, char** argv) {
    GameOptions options;
    double step = 1.0 / 60.0;
    bool dataGiven = false;
    bool headless = false;
    DesktopOptions desktop;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking the value also moves the loop past it. The next word
        // is taken whatever it looks like: "--seed --headless" tries "--headless" as the seed and
        // is refused.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) throw BadValue(std::string(name) + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--headless") {
                headless = true;
            } else if (a == "--channel") {
                options.channel = ChannelValue(a, value("--channel"));
            } else if (a == "--clear-data") {
                options.clearData = true;
            } else if (a == "--test-level") {
                // The level after it must still be one a saved record can hold.
                options.testLevel = TestLevelValue(a, value("--test-level"));
            } else if (a == "--test-colors") {
                // Five counts adding up to 100, e.g. 20,20,20,20,20.
                const std::string v = value("--test-colors");
                const std::string usage = "--test-colors takes five counts of 1 or more adding up to 100 (R,Y,G,B,P), not '" + v + "'";
                int sum = 0;
                size_t at = 0;
                for (int k = 0; k < 5; ++k) {
                    const size_t comma = v.find(',', at);
                    // The first four counts must be followed by a comma and the fifth must not.
                    // "20,20,20,20" fails at k = 3, where no comma is found, and a sixth count
                    // fails at k = 4, where one is.
                    if ((k < 4) == (comma == std::string::npos)) throw BadValue(usage);
                    try {
                        // For the fifth count comma is npos, and substr cuts the huge length to
                        // the end of the text. An empty piece, as in "20,,20,20,40", is refused by
                        // WholeNumber.
                        options.testColors[k] = static_cast<int>(WholeNumber(a, v.substr(at, comma - at), 1, 100));
                    } catch (const BadValue&) {
                        // Replaces the message about one number with the one that explains the
                        // whole list.
                        throw BadValue(usage);
                    }
                    sum += options.testColors[k];
                    at = comma + 1;
                }
                if (sum != 100) throw BadValue(usage);
                options.testData = true;
            } else if (a == "--test-tendency") {
                options.testTendency = static_cast<float>(Number(a, value("--test-tendency"), -1, 1, "from -1 to 1"));
                // 0 is a valid tendency, so the value alone could not show that the option was
                // given; the same goes for seeded below.
                options.testTendencySet = true;
            } else if (a == "--lang") {
                options.language = LanguageValue(a, value("--lang"));
                options.languageForced = true;
            } else if (a == "--script") {
                desktop.script = value("--script");
            } else if (a == "--hidden") {
                desktop.visible = false;
            } else if (a == "--seed") {
                options.seed = SeedValue(a, value("--seed"));
                options.seeded = true;
            } else if (a == "--data") {
                options.dataDir = value("--data");
                // An empty folder name would put the save at /settings.json.
                if (options.dataDir.empty()) throw BadValue("--data needs a folder name");
                dataGiven = true;
            } else if (a == "--step") {
                // The words spell out kMinStep's value by hand, so the two must change together.
                step = Number(a, value("--step"), kMinStep, 1, "of seconds from 0.0001 to 1");
            } else if (a == "--help" || a == "-h") {
                Usage();
                return 0;
            } else {
                std::fprintf(stderr, "cubefall: unknown option %s\n", a.c_str());
                Usage();
                return 2;
            }
        } catch (const BadValue& e) {
            std::fprintf(stderr, "cubefall: %s\n", e.what());
            return 2;
        }
    }
    // The driver's answers and scripts are written against the Chinese texts.
    if (!options.languageForced) {
        // The condition covers both driver uses, --headless and --script. They also count as
        // forced, just as if --lang had been given, while the system's language stays a mere
        // default.
        options.language = headless || !desktop.script.empty() ? "zh" : LanguageFromEnvironment();
        options.languageForced = headless || !desktop.script.empty();
    }
    if (!headless) {
        desktop.step = step;
        if (!dataGiven) {
            // Said before the window opens, so a player without HOME knows where the save goes.
            std::string note;
            options.dataDir = fw::FileSettings::DefaultFolder(&note);
            if (!note.empty()) std::fprintf(stderr, "cubefall: %s\n", note.c_str());
        }
        // The script, the visibility and the step travel in desktop, so --headless leaves --script
        // and --hidden without effect.
        return RunDesktop(options, desktop);
    }
    try {
        std::unique_ptr<fw::Settings> settings;
        // DefaultFolder is asked only on the window's path, so a headless run without --data is
        // not pointed at the player's own save.
        if (dataGiven) settings = std::make_unique<fw::FileSettings>(options.dataDir + "/settings.json");
        else settings = std::make_unique<fw::MemorySettings>();
        auto audio = std::make_unique<fw::RecordingAudio>();
        // Taken before the move below empties audio: the scene receives the object, and the driver
        // still needs to reach it.
        fw::RecordingAudio& recorder = *audio;
        GameScene game(options, std::move(settings), std::move(audio));
        // Declared after game, so it is destroyed first, while the scene it was given still
        // exists.
        HeadlessDriver driver(game, recorder, step);
        return driver.Run(std::cin, std::cout);
    } catch (const std::exception& e) {
        // Errors go to standard error, which keeps standard output for the driver's answers.
        std::fprintf(stderr, "cubefall: %s\n", e.what());
        return 1;
    }
}
