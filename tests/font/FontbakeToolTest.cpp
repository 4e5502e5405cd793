// The baker run on small inputs of the test's own: which characters it collects, and how
// it fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/gles2/BakedFont.h"

namespace {

namespace fs = std::filesystem;
using fw::BakedFont;

// Runs the baker as a separate process and judges it by its exit code, its stderr and the JSON it
// writes. Each test puts its inputs into a folder of its own, calls Bake, and then reads
// stderrText or loads the result through Baked, both of which mean something only after Bake has
// run. A file that does not exist reads as empty text here, so a missing result shows up as a
// failed load.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the text is complete on disk
    // before the baker starts.
    std::ofstream(path, std::ios::binary) << text;
}

class FontbakeToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep tests that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("cubefall_fontbake_" + std::to_string(::getpid()) + "_" + info->name());
        // Process ids are reused, so a run that was killed may have left a folder of this name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the baker at a small size; returns its exit code, keeps what it said on stderr.
    int Bake(const std::string& args, const std::string& font = CUBEFALL_FONT_FILE) {
        // The args go last, so that a case can give --size again after the fixed 16. The paths are
        // quoted for the shell because they may contain spaces.
        const std::string cmd = std::string("\"") + CUBEFALL_FONTBAKE + "\" --font \"" + font + "\" --size 16" +
                                " --out-png \"" + (dir / "f.png").string() + "\" --out-json \"" +
                                (dir / "f.json").string() + "\" " + args + " >/dev/null 2>\"" +
                                (dir / "err.txt").string() + "\"";
        const int rc = std::system(cmd.c_str());
        stderrText = ReadText(dir / "err.txt");
        // std::system returns a wait status, not the exit code. A command that did not exit
        // normally becomes -1, which matches no expected code.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // True only if the font has every character, so one missing character is enough for false.
    // That is why the unwanted characters are listed one at a time.
    bool Has(const BakedFont& f, const char* utf8) const {
        for (char32_t cp : BakedFont::DecodeUtf8(utf8))
            if (!f.Find(cp)) return false;
        return true;
    }
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    BakedFont Baked() const {
        BakedFont f;
        std::string error;
        EXPECT_TRUE(f.Load(ReadText(dir / "f.json"), &error)) << error;
        return f;
    }

    fs::path dir;
    std::string stderrText;
};

TEST_F(FontbakeToolTest, CollectsTextsFromJsonValuesAndCodeLiteralsOnly) {
    WriteText(dir / "src/pools/Popup.json", R"({"名字": "暂停", "items": [{"label": "继续"}, 3, true, null]})");
    WriteText(dir / "src/deep/er/Label.cpp",
              "// 注释 \"假\"\n"
              "/* 块 \"伪\" */\n"
              "const char* a = \"连消\";  const char q = '\"'; int big = 1'000; 变量 x;\n"
              "const char* b = \"\\u5206\\\"\\\\\" \"分组\";\n"
              "const char* c = R\"tag(原始\"字)tag\";\n");
    WriteText(dir / "src/Label.h", "#define TITLE \"标题\"\n");
    WriteText(dir / "src/notes.txt", "\"文档\"\n");
    WriteText(dir / "extra.txt", "×：！\n");
    ASSERT_EQ(Bake("--scan \"" + (dir / "src").string() + "\" --chars \"" + (dir / "extra.txt").string() + "\""), 0)
        << stderrText;
    const BakedFont f = Baked();
    struct Case {
        const char* text;
        bool wanted;
    } cases[] = {
        {"暂停继续", true},  {"连消", true}, {"分组", true},  {"原始字", true}, {"标题", true},
        {"×：！", true},     {"名", false},  {"字", true},   {"注", false},    {"释", false},
        {"假", false},       {"块", false},  {"伪", false},  {"变", false},    {"量", false},
        {"文", false},       {"档", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Has(f, c.text), c.wanted) << c.text;
    // The 95 printable ASCII characters are baked in any case; the rest are the wanted groups, 111
    // in all. The exact total catches strays that the table does not name. 字 counts once, for the
    // raw string, although it also stands in a JSON key.
    EXPECT_EQ(f.glyphCount(), 95u + 4 + 2 + 2 + 3 + 2 + 3);
}

TEST_F(FontbakeToolTest, ReportsAndSkipsCharactersTheFontLacks) {
    WriteText(dir / "extra.txt", "好\U0001F600\U00010000");
    ASSERT_EQ(Bake("--chars \"" + (dir / "extra.txt").string() + "\""), 0) << stderrText;
    EXPECT_NE(stderrText.find("U+1F600"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("U+10000"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("extra.txt"), std::string::npos) << stderrText;
    const BakedFont f = Baked();
    EXPECT_TRUE(Has(f, "好"));
    EXPECT_EQ(f.Find(U'\U0001F600'), nullptr);
    // Printable ASCII and 好: the two characters the font lacks add no entry.
    EXPECT_EQ(f.glyphCount(), 96u);
}

TEST_F(FontbakeToolTest, BadInputsFailWithAClearMessage) {
    WriteText(dir / "not-a-font.ttc", "plain text, no font tables");
    WriteText(dir / "broken/bad.json", "{\"a\": ");
    // Wrong arguments and unreadable inputs end with 1, but a broken JSON file inside a scanned
    // folder is only named on stderr and the bake still succeeds.
    struct Case {
        const char* name;
        std::string font, args, said;
        int rc;
    } cases[] = {
        {"missing font", (dir / "none.ttc").string(), "", "cannot read the font file", 1},
        {"not a font", (dir / "not-a-font.ttc").string(), "", "no TrueType font", 1},
        {"missing chars file", CUBEFALL_FONT_FILE, "--chars \"" + (dir / "none.txt").string() + "\"", "cannot read", 1},
        {"missing scan folder", CUBEFALL_FONT_FILE, "--scan \"" + (dir / "nowhere").string() + "\"", "no such directory", 1},
        {"unknown option", CUBEFALL_FONT_FILE, "--colour red", "unknown option", 1},
        {"size not a number", CUBEFALL_FONT_FILE, "--size big", "--size", 1},
        {"broken template is skipped", CUBEFALL_FONT_FILE, "--scan \"" + (dir / "broken").string() + "\"", "bad.json", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bake(c.args, c.font), c.rc) << c.name << ": " << stderrText;
        EXPECT_NE(stderrText.find(c.said), std::string::npos) << c.name << ": " << stderrText;
    }
}

}  // namespace
