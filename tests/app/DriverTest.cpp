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

}  // namespace
