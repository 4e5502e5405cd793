// Replays the recorded driver sessions against the real program and demands the very same output,
// byte for byte: a change that should not change what a player sees is held to that.
//
// A session (sessions/NAME.txt) is one or more runs sharing one fresh data folder; each run
// starts at a line "## run: ARGS" (the options after --headless; --data DIR is added) and its
// commands follow, one a line. Other lines starting with '#' are comments. The transcript
// (expected/NAME.out) is each run's standard output between "## run N: ARGS" and "## exit CODE".
// With CUBEFALL_GOLDEN_RECORD=1 the test writes the transcripts instead (record.sh).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDir = fs::path(CUBEFALL_SOURCE_DIR) / "tests" / "golden";

struct DriverRun {
    std::string args;
    std::string input;                  // the commands, as the program reads them
    std::vector<std::string> commands;  // the ones that get an answer, in order
};

std::vector<DriverRun> ReadSession(const fs::path& file) {
    std::ifstream in(file);
    std::vector<DriverRun> runs;
    const std::string header = "## run:";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(header, 0) == 0) {
            runs.push_back({});
            runs.back().args = line.substr(header.size());
            runs.back().args.erase(0, runs.back().args.find_first_not_of(' '));
            continue;
        }
        if (line.rfind("#", 0) == 0) continue;
        if (runs.empty()) {
            ADD_FAILURE() << file << ": a command before the first '## run:' line: " << line;
            continue;
        }
        runs.back().input += line + "\n";
        if (line.find_first_not_of(" \t\r") != std::string::npos) runs.back().commands.push_back(line);
    }
    return runs;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// Runs the program without a shell: the input from a file, the output through a pipe, stderr
// (which may name the temporary folder) discarded.
std::string RunProgram(const DriverRun& run, const fs::path& data, const fs::path& inputFile, int& exitCode) {
    std::ofstream(inputFile) << run.input;
    std::vector<std::string> argv = {CUBEFALL_BINARY, "--headless"};
    for (std::string& w : Words(run.args)) argv.push_back(std::move(w));
    argv.push_back("--data");
    argv.push_back(data.string());
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int inFd = open(inputFile.c_str(), O_RDONLY);
        const int nullFd = open("/dev/null", O_WRONLY);
        if (inFd < 0 || nullFd < 0) _exit(127);
        dup2(inFd, 0);
        dup2(out[1], 1);
        dup2(nullFd, 2);
        close(out[0]);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string Cut(const std::string& s, size_t from, size_t width = 160) {
    const size_t start = from > width / 2 ? from - width / 2 : 0;
    return (start > 0 ? "..." : "") + s.substr(start, width) + (start + width < s.size() ? "..." : "");
}

// Where two transcripts first differ: the run, the line within the run, the command answered.
std::string FirstDifference(const std::string& expected, const std::string& actual, const std::vector<DriverRun>& runs) {
    const std::vector<std::string> e = Lines(expected), a = Lines(actual);
    int run = 0, lineInRun = 0;
    for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
        const std::string* el = i < e.size() ? &e[i] : nullptr;
        const std::string* al = i < a.size() ? &a[i] : nullptr;
        const std::string& here = el ? *el : *al;
        if (el && al && *el == *al) {
            if (here.rfind("## run ", 0) == 0) ++run, lineInRun = 0;
            else if (here.rfind("## exit", 0) != 0) ++lineInRun;
            continue;
        }
        std::ostringstream m;
        const int answer = lineInRun;  // answers so far in this run: the next one is to this command
        m << "first difference in run " << run + (here.rfind("## run ", 0) == 0 ? 1 : 0) << ", line " << lineInRun + 1
          << " of its output (line " << i + 1 << " of the transcript)";
        if (run >= 1 && run <= static_cast<int>(runs.size()) && answer < static_cast<int>(runs[run - 1].commands.size()))
            m << ", the answer to `" << runs[run - 1].commands[answer] << "`";
        size_t col = 0;
        if (el && al)
            while (col < el->size() && col < al->size() && (*el)[col] == (*al)[col]) ++col;
        m << " (column " << col + 1 << "):\n  expected: " << (el ? Cut(*el, col) : "(nothing: the transcript ends)")
          << "\n  actual:   " << (al ? Cut(*al, col) : "(nothing: the output ends)");
        return m.str();
    }
    return "the transcripts differ only in a final line break";
}

std::vector<std::string> SessionNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kDir / "sessions"))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, ReplaysByteForByte) {
    const std::string name = GetParam();
    const std::vector<DriverRun> runs = ReadSession(kDir / "sessions" / (name + ".txt"));
    ASSERT_FALSE(runs.empty()) << name << " has no run";
    std::string tmpl = (fs::temp_directory_path() / "cubefall-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path work = tmpl, data = work / "data";
    fs::create_directory(data);
    std::string transcript;
    for (size_t i = 0; i < runs.size(); ++i) {
        int code = -1;
        transcript += "## run " + std::to_string(i + 1) + ": " + runs[i].args + "\n";
        transcript += RunProgram(runs[i], data, work / "input.txt", code);
        transcript += "## exit " + std::to_string(code) + "\n";
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    // Nothing of this machine may reach a transcript, or it would not replay elsewhere.
    EXPECT_EQ(transcript.find(work.string()), std::string::npos) << "the output names the temporary folder";

    const fs::path expectedFile = kDir / "expected" / (name + ".out");
    if (const char* rec = std::getenv("CUBEFALL_GOLDEN_RECORD"); rec && std::string(rec) == "1") {
        fs::create_directories(expectedFile.parent_path());
        std::ofstream(expectedFile, std::ios::binary) << transcript;
        return;
    }
    std::ifstream in(expectedFile, std::ios::binary);
    ASSERT_TRUE(in) << "no transcript " << expectedFile << ": record it with tests/golden/record.sh BUILD_DIR";
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (expected != transcript) FAIL() << name << ": " << FirstDifference(expected, transcript, runs);
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Sessions, GoldenTest, testing::ValuesIn(SessionNames()), TestName);

// A transcript whose session has gone would never be checked again.
TEST(GoldenFiles, EveryTranscriptHasASession) {
    const std::vector<std::string> names = SessionNames();
    for (const auto& e : fs::directory_iterator(kDir / "expected"))
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), e.path().stem().string()))
            << e.path() << " has no session in sessions/";
}

}  // namespace
