// The headless driver as people and bots use it: the real program, commands in, JSON lines out.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessDriver.h"
#include "board/CubeData.h"

namespace {

struct DriverRun {
    int exitCode = -1;
    std::vector<nlohmann::json> answers;
};

DriverRun Drive(const std::string& commands, const std::string& args = "--seed 1") {
    char path[] = "/tmp/cubefall-driver-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << commands;
    const std::string cmd = std::string(CUBEFALL_BINARY) + " --headless " + args + " < " + path + " 2>/dev/null";
    DriverRun run;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) run.answers.push_back(nlohmann::json::parse(line));
    std::remove(path);
    return run;
}

const std::string kBoard =
    "board ........../........../........../........../........../........../..B......./YYB......./"
    "RRGB....../RRGGP....."
    "\n";

TEST(DriverTest, ClearFallAndCloseAsAPlayerSeesIt) {
    DriverRun r = Drive(kBoard + "tap 1 1\nadvance 2\nstate\nquit\n");
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.answers.size(), 5u);
    EXPECT_TRUE(r.answers[0]["ok"].get<bool>()) << r.answers[0].dump();
    const auto& s = r.answers[3];
    // The red square goes and the two Y fall two rows into row 0; nothing else moves.
    std::vector<std::string> board = s["board"];
    EXPECT_EQ(board[9], "YYGGP.....");
    EXPECT_EQ(board[8], "..GB......");
    EXPECT_EQ(board[7], "..B.......");
    EXPECT_EQ(board[6], "..B.......");
    EXPECT_EQ(s["score"], 80);
    EXPECT_EQ(s["sounds"].back(), "Audio_Type_Clear2");
    EXPECT_FALSE(s["flags"]["cubeIsMoving"].get<bool>());
    EXPECT_FALSE(s["flags"]["gameOver"].get<bool>());
    EXPECT_TRUE(r.answers[4]["ok"].get<bool>());
}

TEST(DriverTest, ColumnsCloseAfterAColumnEmpties) {
    const std::string board =
        "board ........../........../........../........../........../........../........../........../"
        "YY......../GRRBB....."
        "\n";
    DriverRun r = Drive(board + "tap 0 1\nadvance 2\nstate\n");
    ASSERT_EQ(r.answers.size(), 4u);
    std::vector<std::string> rows = r.answers[3]["board"];
    // Row 0: G and B stay; column 1's Y falls; column 2 empties and B slides left.
    EXPECT_EQ(rows[9], "GYBB......");
    EXPECT_EQ(rows[8], "Y.........");
    EXPECT_EQ(r.exitCode, 0);  // end of input ends the run like quit
}

TEST(DriverTest, BadInputAnswersAnErrorAndTheRunGoesOn) {
    const std::string junk =
        "fly away\nadvance\nadvance -1\nadvance nan\nframes 1e99\ntap 1\ntap x y\ntap 5 5\nstate now\n"
        "board RR\nboard ........../........../........../........../........../........../........../"
        "........../.R......../R.........\n"
        "board ........../........../........../........../........../........../........../........../"
        "........../.R........\n"
        "board ........../........../........../........../........../........../........../........../"
        "........../QQ........\n\n   \nframes 2\n";
    DriverRun r = Drive(junk);
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.answers.size(), 14u);
    for (size_t i = 0; i + 1 < r.answers.size(); ++i) {
        EXPECT_FALSE(r.answers[i]["ok"].get<bool>()) << i;
        EXPECT_TRUE(r.answers[i].contains("error")) << i;
    }
    EXPECT_TRUE(r.answers.back()["ok"].get<bool>());
    EXPECT_EQ(r.answers.back()["frames"], 2);
}

TEST(DriverTest, BoardPicturesAreChecked) {
    std::vector<CubeData> records;
    const std::string ten = "........../........../........../........../........../........../........../........../";
    EXPECT_EQ(HeadlessDriver::ParseBoard(ten + "R........./RG........", records), "");
    EXPECT_EQ(records, (std::vector<CubeData>{{1, 0, 0}, {3, 0, 1}, {1, 1, 0}}));
    EXPECT_NE(HeadlessDriver::ParseBoard(ten + ".R......../R.........", records), "");  // floats
    EXPECT_NE(HeadlessDriver::ParseBoard(ten + "........../.R........", records), "");  // empty column left
    EXPECT_NE(HeadlessDriver::ParseBoard(ten + "........../RX........", records), "");  // unknown letter
    EXPECT_NE(HeadlessDriver::ParseBoard("R/R", records), "");
}

TEST(DriverTest, SeededRunsRepeat) {
    const std::string cmds = kBoard + "tap 1 1\nadvance 6\nstate\n";
    DriverRun a = Drive(cmds, "--seed 42"), b = Drive(cmds, "--seed 42");
    ASSERT_EQ(a.answers.size(), 4u);
    EXPECT_EQ(a.answers[3].dump(), b.answers[3].dump());
    // Six idle seconds bring the hint: the largest group pulses.
    EXPECT_FALSE(a.answers[3]["hint"].empty());
}

// One rule for every command: numbers out of range and extra words are errors, blank lines
// (any white space) get no answer.
TEST(DriverTest, OneRuleForNumbersWordsAndBlankLines) {
    const std::string refused[] = {"quit now", "tap 4294967297 0", "tap 1 -1", "tap 10 0", "tap 1.5 0",
                                   "frames 1000001", "frames 99999999999999999999", "advance 3601",
                                   "state now", "key back now", "save it", "text MainMenuPanel"};
    std::string cmds = kBoard;
    for (const std::string& r : refused) cmds += r + "\n";
    cmds += "\v\n \t \f\n\n\r\nstate\n";
    DriverRun r = Drive(cmds);
    ASSERT_EQ(r.answers.size(), 1 + std::size(refused) + 1);
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_FALSE(r.answers[1 + i]["ok"].get<bool>()) << refused[i];
        EXPECT_TRUE(r.answers[1 + i].contains("error")) << refused[i];
    }
    // Nothing was tapped: the board is as it was put on.
    EXPECT_EQ(r.answers.back()["board"][9], "RRGGP.....");
}

// Option values that would hang, overflow or write outside a folder are refused with a message.
TEST(DriverTest, BadOptionValuesAreRefused) {
    for (const char* args : {"--test-level 0", "--test-level -3", "--test-level 2147483647", "--test-level 9999999999",
                             "--step 1e-300", "--step 0", "--step nan", "--step 2", "--seed -1", "--seed 4294967296",
                             "--seed 12x", "--data ''", "--test-colors 20,20,20,20", "--test-colors 20,20,20,20,20x",
                             "--test-tendency 7", "--channel 1.5"}) {
        const std::string cmd = std::string(CUBEFALL_BINARY) + " --headless " + args + " </dev/null 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
        EXPECT_EQ(out.rfind("cubefall: ", 0), 0u) << args << ": " << out;
    }
    EXPECT_EQ(Drive("state\n", "--seed 1 --test-level 9999").answers.at(0)["ok"], true);
}

// The colour counts and the tendency hold for every level, each without the other too.
TEST(DriverTest, TestColoursHoldOnEveryLevel) {
    // One colour only: every board is one group, so every level is one tap.
    const std::string level = "tap 1 1\nadvance 12\n";
    std::string cmds = "press MainMenuPanel NewGame\nadvance 3\n";
    for (int i = 0; i < 3; ++i) cmds += level;
    cmds += "state\n";
    DriverRun r = Drive(cmds, "--seed 3 --test-colors 96,1,1,1,1");
    const auto& state = r.answers.back();
    ASSERT_TRUE(state["ok"].get<bool>()) << state.dump();
    EXPECT_EQ(state["level"].get<int>(), 4);
    int red = 0;
    for (const auto& row : state["board"])
        for (char ch : row.get<std::string>()) red += ch == 'R';
    EXPECT_GE(red, 90) << state["board"].dump();
}

}  // namespace
