// The random source's three draws, stored settings in a file, and the recorded audio.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Random.h"
#include "platform/desktop/FileSettings.h"
#include "platform/headless/RecordingAudio.h"
#include "tests/platform/SceneFixture.h"

namespace {

namespace fs = std::filesystem;

// --- Random

TEST(RandomTest, WholeNumbersAreHalfOpenAndUniform) {
    // The fixed seed gives the same draws on every run, so the count check below cannot fail now
    // and then by chance.
    fw::Random r(7);
    // For one value the standard deviation of its count is sqrt(40000 * 0.25 * 0.75), about 87, so
    // four of them come to about 346. With other draws the tolerance has to be worked out again.
    constexpr int kDraws = 40000;
    int counts[4] = {};
    for (int i = 0; i < kDraws; ++i) {
        const int v = r.Range(0, 4);
        // These two are ASSERTs because v indexes counts next: a value outside 0 to 3 must end the
        // test before it writes past the array.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);  // the maximum is never drawn
        ++counts[v];
    }
    // Each about 10000; 400 is more than four standard deviations.
    for (int c : counts) EXPECT_NEAR(c, kDraws / 4, 400);

    // The start values are the wrong way round, so the first draw replaces both. Range(-3, 2) can
    // give -3, -2, -1, 0 and 1, and 2000 draws are plenty to meet both ends; the equalities
    // therefore show that each end is reached and not passed.
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-3, 2);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 1);

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.Range(0, 1), 0);
        EXPECT_EQ(r.Range(5, 5), 5);  // empty: the minimum
        // The distance from INT_MIN to INT_MAX is 4294967295, which does not fit in an int, so a
        // width worked out in int would overflow here.
        EXPECT_LT(r.Range(INT_MIN, INT_MAX), INT_MAX);
    }
}

TEST(RandomTest, FractionsStayInTheClosedRange) {
    fw::Random r(11);
    float lo = 10, hi = -10;
    for (int i = 0; i < 20000; ++i) {
        // Float arguments pick the overload that may return its maximum, hence LE below where the
        // whole numbers have LT.
        const float v = r.Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A strip 0.01 wide is 1/400 of the range of 4, so about 50 of the 20000 draws should fall in
    // it at each end.
    EXPECT_LT(lo, -1.49f);
    EXPECT_GT(hi, 2.49f);
    EXPECT_EQ(r.Range(3.f, 3.f), 3.f);
}

TEST(RandomTest, PointsFillTheUnitSphere) {
    fw::Random r(3);
    constexpr int kDraws = 8000;
    int inner = 0;
    fw::Vec3 sum;
    for (int i = 0; i < kDraws; ++i) {
        const fw::Vec3 p = r.InsideUnitSphere();
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        ASSERT_LE(len, 1.f);
        // Half the radius holds 0.5 cubed of the volume, so about 1000 of the 8000 points are
        // counted. A draw that picked the length evenly from 0 to 1 would put about 4000 here,
        // crowding the centre.
        if (len < 0.5f) ++inner;
        sum = sum + p;
    }
    // Uniform in volume: an eighth inside half the radius, centred on the origin.
    EXPECT_NEAR(inner / double(kDraws), 0.125, 0.02);
    // One coordinate of a point uniform in the unit sphere has a variance of 1/5, so the mean of
    // 8000 of them strays by about 0.005; 0.03 is some six times that.
    for (float c : {sum.x, sum.y, sum.z}) EXPECT_NEAR(c / kDraws, 0, 0.03);
}

TEST(RandomTest, SeededRunsRepeat) {
    // Takes the generator by reference so that its state moves on, and mixes all three kinds of
    // draw, so one that kept state outside the seed would show. The order of draws is fixed: the
    // point comes in its own statement, and chained << evaluates from left to right since C++17.
    auto run = [](fw::Random& r) {
        std::ostringstream out;
        for (int i = 0; i < 50; ++i) {
            const fw::Vec3 p = r.InsideUnitSphere();
            out << r.Range(0, 6) << ' ' << r.Range(0.f, 1.f) << ' ' << p.x << ' ' << p.y << ' ' << p.z << ';';
        }
        return out.str();
    };
    fw::Random a(42), b(42), c(43);
    const std::string first = run(a);
    EXPECT_EQ(first, run(b));
    EXPECT_NE(first, run(c));
    // By now a has moved on by 50 rounds, so equality after this shows that Seed resets the whole
    // state and not just part of it.
    a.Seed(42);
    EXPECT_EQ(first, run(a));
}

// --- FileSettings

class FileSettingsTest : public ::testing::Test {
protected:
    // The process id and the test's name in the folder keep test processes that run side by side
    // apart. Only the name is settled here: the data folder is not created, so a test either lets
    // FileSettings make it or plants files with Write.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              ("cubefall-settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        path = (dir / "data" / "settings.json").string();
    }
    // The settings objects are locals of the test body, so they are destroyed before their folder
    // is removed here.
    void TearDown() override { fs::remove_all(dir); }

    // Reads the bytes as they are. A file that cannot be opened gives the same empty string as an
    // empty one, so tests that care about existence ask for it separately.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Replaces what the file held. The stream is a temporary, so it is flushed and closed at the
    // end of its statement and the text is on disk when this returns.
    static void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Names of the files in the settings folder, other than the settings file and its lock.
    std::vector<std::string> Others() const {
        // The settings folder must exist by now, since directory_iterator throws on a missing one.
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
            if (e.path() != fs::path(path) && e.path() != fs::path(path + ".lock"))
                out.push_back(e.path().filename().string());
        // The iterator's order is unspecified; sorting lets tests compare the whole list with an
        // expected one.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives 0 when the file cannot be looked up.
    static ino_t Inode(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // As a fixture member it exists before SetUp and through the whole test, so messages logged
    // while a settings file is being opened are caught as well.
    cftest::LogCatcher log;
    fs::path dir;
    std::string path;
};

TEST_F(FileSettingsTest, ValuesSurviveReopening) {
    {
        // The block closes this instance before the file is opened again. Were it still open, the
        // second one would find the lock taken and start as a read-only guest.
        fw::FileSettings file(path);  // its folder does not exist yet
        fw::Settings& s = file;
        EXPECT_FALSE(s.HasKey("level"));
        s.SetString("level", "12");
        // Multi-byte UTF-8, quotes and a line break have to pass through JSON escaping and come
        // back unchanged.
        s.SetString("name", "方块 \"quoted\"\nsecond line");
        s.SetString("empty", "");
        s.SetString("gone", "x");
        s.DeleteKey("gone");
        EXPECT_TRUE(file.lastWriteOk());
    }
    fw::FileSettings file(path);
    fw::Settings& s = file;
    EXPECT_EQ(s.GetString("level"), "12");
    EXPECT_EQ(s.GetString("name"), "方块 \"quoted\"\nsecond line");
    // A key stored with an empty value must stay different from one that was never set.
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_EQ(s.GetString("missing", "fallback"), "fallback");
    EXPECT_TRUE(Others().empty());  // no temporary file left over
}

TEST_F(FileSettingsTest, EveryWriteReplacesTheFileByRename) {
    fw::FileSettings file(path);
    file.SetString("a", "1");
    // The temporary file and the old one exist side by side until the rename, so the two cannot
    // share an inode number.
    const ino_t first = Inode(path);
    file.SetString("a", "2");
    // A rename puts a new file in place; writing into the old one would keep its inode.
    EXPECT_NE(Inode(path), first);
    EXPECT_TRUE(Others().empty());
}

TEST_F(FileSettingsTest, LeftoverTemporaryFileLeavesThePreviousStateIntact) {
    // A temporary object: it opens, writes and is destroyed within this statement, which frees the
    // lock for the next instance.
    fw::FileSettings(path).SetString("a", "1");
    // The leftover holds "2" for a, so reading 1 below proves that it was not taken for the
    // settings.
    Write(path + ".tmp", "{\"a\": \"2\", \"b\"");  // a write cut off before its rename
    fw::FileSettings file(path);
    EXPECT_EQ(file.GetString("a", ""), "1");
    file.SetString("b", "3");
    // Opened while file still holds the lock. A second instance can read, which is enough to see
    // what is on disk.
    fw::FileSettings reread(path);
    EXPECT_EQ(reread.GetString("a", ""), "1");
    EXPECT_EQ(reread.GetString("b", ""), "3");
    EXPECT_TRUE(Others().empty());
}

// A full disk, as the write sees it: files may not grow past a few bytes.
struct FullDisk {
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it first
    // turns the overrun into a failed write that the code under test can notice.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = old;
        // Only the soft limit is lowered; with the hard one untouched, an ordinary process may
        // raise it again in the destructor. Even the tightest JSON for one entry, {"a":"2"}, takes
        // 9 bytes, so no settings file fits. The limit holds for the whole process, so keep the
        // object's scope small.
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // The limit goes back before the handler, so no write can meet the tiny limit with the
    // signal's default action in place.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
};

TEST_F(FileSettingsTest, FailedWriteKeepsThePreviousFile) {
    fw::FileSettings file(path);
    file.SetString("a", "1");
    const std::string before = Read(path);
    {
        // Lives just for the one write: the checks and the later write need the normal limit.
        FullDisk full;
        file.SetString("a", "2");
    }
    EXPECT_FALSE(file.lastWriteOk());
    EXPECT_EQ(file.StorageState(), fw::Settings::Storage::Failing);
    EXPECT_TRUE(log.Has("settings"));
    EXPECT_EQ(Read(path), before);
    EXPECT_TRUE(Others().empty());  // the cut temporary file is gone
    // Setting c writes the whole state, so the value of a that failed to reach the disk goes along
    // with it. That is why a reads 2 at the end.
    file.SetString("c", "4");
    EXPECT_TRUE(file.lastWriteOk());
    EXPECT_EQ(file.StorageState(), fw::Settings::Storage::Ok);
    EXPECT_EQ(fw::FileSettings(path).GetString("a", ""), "2");
}

TEST_F(FileSettingsTest, ALinkPlantedAtATemporaryNameIsNeverFollowed) {
    fw::FileSettings(path).SetString("a", "1");
    // Lies above the settings folder, so Others() does not list it.
    const fs::path victim = dir / "victim";
    Write(victim, "precious");
    // Every name a write could pick, and the old fixed one, point at the victim.
    for (int n = 0; n < 20; ++n)
        fs::create_symlink(victim, path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    fs::create_symlink(victim, path + ".tmp");
    fw::FileSettings file(path);  // stale temporaries of a dead run are cleared at start
    file.SetString("a", "2");
    // Had a write or the clearing at start gone through one of the links, the victim's text would
    // have changed.
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_EQ(fw::FileSettings(path).GetString("a", ""), "2");
    EXPECT_TRUE(Others().empty());
    // The mask keeps the nine read, write and execute bits; the file must end up as 0600, readable
    // by its owner alone.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileSettingsTest, FilesThatAreNotSettingsAreMovedAsideUnread) {
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    // Reading /dev/zero never reaches an end, and opening a FIFO for reading waits for a writer,
    // so code that simply read these would hang and not fail. The last case is valid JSON, 9 bytes
    // longer than the limit, so nothing but its size can rule it out.
    const Case cases[] = {
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path); }},
        {"a FIFO", [&] { ::mkfifo(path.c_str(), 0600); }},
        {"a folder", [&] { fs::create_directory(path); }},
        {"a file past the size limit", [&] { Write(path, "{\"a\": \"" + std::string(fw::FileSettings::kMaxFileSize, 'x') + "\"}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so exactly one file moved aside is expected.
        // remove_all deletes a link itself and not its target.
        fs::remove_all(dir);
        fs::create_directories(fs::path(path).parent_path());
        c.plant();
        fw::FileSettings file(path);
        EXPECT_FALSE(file.HasKey("a"));
        ASSERT_EQ(Others().size(), 1u);
        EXPECT_NE(Others()[0].find("damaged"), std::string::npos);
        file.SetString("b", "2");
        EXPECT_TRUE(file.lastWriteOk());
        // symlink_status does not follow links, so a link still standing at the path would fail
        // here even if it led to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(fw::FileSettings(path).GetString("b", ""), "2");
    }
}

TEST_F(FileSettingsTest, ASecondInstanceReadsButNeverWrites) {
    // Held by pointer so that it can be destroyed in the middle of the test, while the later
    // instances come and go.
    auto first = std::make_unique<fw::FileSettings>(path);
    first->SetString("savedata", "first");
    {
        fw::FileSettings second(path);
        EXPECT_TRUE(second.sharedReadOnly());
        EXPECT_EQ(second.StorageState(), fw::Settings::Storage::OtherInstance);
        EXPECT_EQ(second.GetString("savedata", ""), "first");
        second.SetString("savedata", "second");  // plays on in memory
        EXPECT_EQ(second.GetString("savedata", ""), "second");
        // The presence of a second instance must not stop the first from writing.
        first->SetString("more", "x");
        EXPECT_TRUE(first->lastWriteOk());
    }
    EXPECT_EQ(Read(path).find("second"), std::string::npos);
    // Once the first is gone the folder is free again.
    first.reset();
    fw::FileSettings next(path);
    EXPECT_FALSE(next.sharedReadOnly());
    EXPECT_EQ(next.GetString("savedata", ""), "first");
}

TEST_F(FileSettingsTest, OneValueOfTheWrongTypeKeepsTheRest) {
    const std::string text = "{\"savedata\": \"AQID\", \"volume\": 7, \"list\": [1]}";
    Write(path, text);
    fw::FileSettings file(path);
    EXPECT_EQ(file.GetString("savedata", ""), "AQID");
    // A number is not turned into text: the key counts as not set, while its neighbour savedata
    // stays readable.
    EXPECT_FALSE(file.HasKey("volume"));
    ASSERT_EQ(Others().size(), 1u);
    EXPECT_EQ(Read(fs::path(path).parent_path() / Others()[0]), text);  // the original, as it was
    EXPECT_TRUE(log.Has("volume"));
    file.SetString("b", "2");
    fw::FileSettings reread(path);
    EXPECT_EQ(reread.GetString("savedata", ""), "AQID");
    // Still one: writing the good values and reading them again adds no further copy.
    EXPECT_EQ(Others().size(), 1u);
}

TEST_F(FileSettingsTest, DamagedFileIsMovedAsideAndReadingStartsEmpty) {
    // Nothing can be rescued from these: the only value is cut off or holds a byte that is not
    // UTF-8, or the top level is an array. Files with some good values left are the subject of
    // ADamagedFileKeepsEveryValueThatStillReads.
    const std::string damaged[] = {"{\"a\": \"1", "", "[\"a\"]", "{\"a\": \"\xff\"}"};
    // The folder is not cleared between rounds, so the number of files kept must equal the number
    // of rounds so far.
    int n = 0;
    for (const std::string& text : damaged) {
        Write(path, text);
        fw::FileSettings file(path);
        EXPECT_FALSE(file.HasKey("a")) << text;
        // The damaged file is moved and not copied, so its old name is free until the next write.
        EXPECT_FALSE(fs::exists(path)) << text;
        EXPECT_NE(file.FoundDamaged().keptAs.find("damaged"), std::string::npos) << text;
        EXPECT_FALSE(file.FoundDamaged().partly) << text;
        ++n;
        // Every damaged file is kept, even several in the same second.
        const auto kept = Others();
        ASSERT_EQ(kept.size(), static_cast<size_t>(n)) << text;
        bool found = false;
        for (auto& k : kept) {
            EXPECT_NE(k.find("damaged"), std::string::npos) << k;
            if (Read(fs::path(path).parent_path() / k) == text) found = true;
        }
        EXPECT_TRUE(found) << "the damaged bytes are kept: " << text;
        file.SetString("b", "2");  // and a fresh file works
        EXPECT_EQ(fw::FileSettings(path).GetString("b", ""), "2");
        fs::remove(path);
    }
    EXPECT_TRUE(log.Has("damaged"));
}

TEST_F(FileSettingsTest, DeleteAllEmptiesTheFileToo) {
    {
        fw::FileSettings file(path);
        file.SetString("a", "1");
        file.SetString("b", "2");
        // Empties the file but does not delete it, as the last check shows after reopening.
        file.DeleteAll();
        EXPECT_FALSE(file.HasKey("a"));
    }
    fw::FileSettings file(path);
    EXPECT_FALSE(file.HasKey("a"));
    EXPECT_FALSE(file.HasKey("b"));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(FileSettingsTest, AnUnusableLockWritesNothingUntilItCanBeTaken) {
    const std::string lock = path + ".lock";
    // Both lie outside the settings folder. A lock opened through the link would touch victim, and
    // one created through the dangling link would make nowhere appear.
    const fs::path victim = dir / "victim", nowhere = dir / "nowhere";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a folder at the lock's name", [&] { fs::create_directory(lock); }},
        {"a link to another file", [&] { fs::create_symlink(victim, lock); }},
        {"a link to nothing", [&] { fs::create_symlink(nowhere, lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fw::FileSettings(path).SetString("savedata", "level 2");
        // The instance above may leave its lock file behind; the name has to be free before
        // something else is planted there.
        fs::remove(lock);
        Write(victim, "precious");
        c.plant();
        const std::string before = Read(path);
        {
            // Two instances: neither can tell whether the other is there, so neither writes.
            fw::FileSettings a(path), b(path);
            for (fw::FileSettings* s : {&a, &b}) {
                EXPECT_EQ(s->StorageState(), fw::Settings::Storage::LockUnusable);
                // An unusable lock is a state of its own: it does not prove that another instance
                // runs, so it must not be reported as one.
                EXPECT_FALSE(s->sharedReadOnly());
                EXPECT_EQ(s->GetString("savedata", ""), "level 2");
            }
            a.SetString("savedata", "a's level 1");
            b.SetString("savedata", "b's level 1");
            EXPECT_EQ(Read(path), before);
            EXPECT_EQ(a.StorageState(), fw::Settings::Storage::LockUnusable);
            EXPECT_EQ(Read(victim), "precious");
            EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
            // Once the name is free the next write takes the lock; the other is then the second.
            fs::remove_all(lock);
            // Writes all that a holds in memory, including the savedata it was given while the
            // lock was unusable. b then finds the lock taken, so its values stay off the disk.
            a.SetString("more", "x");
            EXPECT_EQ(a.StorageState(), fw::Settings::Storage::Ok);
            b.SetString("savedata", "b's level 1 again");
            EXPECT_EQ(b.StorageState(), fw::Settings::Storage::OtherInstance);
        }
        fw::FileSettings reread(path);
        EXPECT_EQ(reread.GetString("savedata", ""), "a's level 1");
        EXPECT_EQ(reread.GetString("more", ""), "x");
    }
    EXPECT_TRUE(log.Has("lock"));
}

TEST_F(FileSettingsTest, ADamagedFileFoundWhileTheLockIsUnusableIsKeptBeforeTheFirstWrite) {
    Write(path, "{\n \"a\": \"1\",\n \"b\": \"2\xff\"\n}");
    fs::create_directory(path + ".lock");
    fw::FileSettings file(path);
    EXPECT_EQ(file.GetString("a", ""), "1");
    EXPECT_TRUE(Others().empty());  // nothing is moved or copied while it cannot be locked
    fs::remove(path + ".lock");
    // The original has to be copied before this write replaces it; in the other order its damaged
    // bytes would be lost.
    file.SetString("c", "3");
    ASSERT_EQ(Others().size(), 1u);
    EXPECT_EQ(Read(fs::path(path).parent_path() / Others()[0]), "{\n \"a\": \"1\",\n \"b\": \"2\xff\"\n}");
    EXPECT_EQ(file.FoundDamaged().keptAs, Others()[0]);
}

TEST_F(FileSettingsTest, StartUpRemovesOnlyTheTemporaryNamesTheGameMakes) {
    fw::FileSettings(path).SetString("a", "1");
    // The pattern is .tmp alone, or .tmp- with a number, a dash and a number. The first number is
    // a process id and need not be this process's, since leftovers come from earlier runs.
    const std::vector<std::string> ours = {"settings.json.tmp", "settings.json.tmp-12-3", "settings.json.tmp-999999-0"};
    // Each of these breaks the pattern in one place, such as a missing second number, a letter or
    // a third number, so a looser match would delete a player's file.
    const std::vector<std::string> players = {"settings.json.tmpl", "settings.json.tmp.bak", "settings.json.tmp-",
                                              "settings.json.tmp-12", "settings.json.tmp-12-", "settings.json.tmp-1-2x",
                                              "settings.json.tmp-a-1", "settings.json.tmp-1-2-3"};
    for (const auto& n : ours) Write(fs::path(path).parent_path() / n, "x");
    for (const auto& n : players) Write(fs::path(path).parent_path() / n, "mine");
    fw::FileSettings file(path);
    std::vector<std::string> expected = players;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Others(), expected);
    for (const auto& n : players) EXPECT_EQ(Read(fs::path(path).parent_path() / n), "mine") << n;
}

TEST_F(FileSettingsTest, ADamagedFileKeepsEveryValueThatStillReads) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        std::vector<std::string> lost;  // of lang, savedata, sound
    };
    // Changes the first match. If from is not in the text, find gives npos and replace throws, so
    // a change in how the file is laid out cannot turn a case into one without damage.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The cases count on sound being the last entry and on a comma right after "en". The last one
    // leaves "o" of "off" without a closing quote: such a half value must count as lost and not be
    // read as "o".
    const Case cases[] = {
        {"a byte that is no UTF-8", [&](std::string t) { return replace(t, "\"en\"", "\"e\xffn\""); }, {"lang"}},
        {"a lost quote", [&](std::string t) { return replace(t, "\"en\"", "en\""); }, {"lang"}},
        {"a lost comma", [&](std::string t) { return replace(t, "\"en\",", "\"en\""); }, {}},
        {"a lost closing brace", [&](std::string t) { return t.substr(0, t.rfind('}')); }, {}},
        {"a cut in the last value", [&](std::string t) { return t.substr(0, t.find("off") + 1); }, {"sound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        {
            fw::FileSettings file(path);
            file.SetString("lang", "en");
            file.SetString("savedata", "QUJD");
            file.SetString("sound", "off");
        }
        const std::string damaged = c.damage(Read(path));
        Write(path, damaged);
        fw::FileSettings file(path);
        const std::map<std::string, std::string> all = {{"lang", "en"}, {"savedata", "QUJD"}, {"sound", "off"}};
        for (const auto& [k, v] : all) {
            const bool lost = std::find(c.lost.begin(), c.lost.end(), k) != c.lost.end();
            EXPECT_EQ(file.GetString(k, "<none>"), lost ? "<none>" : v) << k;
        }
        // The file as it was is kept for the player, and said to be partly in use.
        ASSERT_EQ(Others().size(), 1u);
        EXPECT_EQ(Read(fs::path(path).parent_path() / Others()[0]), damaged);
        EXPECT_EQ(file.FoundDamaged().keptAs, Others()[0]);
        EXPECT_TRUE(file.FoundDamaged().partly);
        file.SetString("more", "x");
        // A FileSettings would also read values out of a damaged file, so opening one would not
        // show that the new file is whole. ParseText reports what is wrong in why.
        fw::MemorySettings reread;
        std::string why;
        EXPECT_TRUE(fw::FileSettings::ParseText(Read(path), reread, &why));
        EXPECT_EQ(why, "");  // whole JSON again
    }
}

TEST(FileSettingsFolder, FollowsTheXdgRules) {
    // Sets an environment variable for the test and puts the old state back at the end, telling
    // unset from set but empty. The old value is copied because a later setenv may invalidate the
    // pointer from getenv.
    struct Env {
        const char* name;
        std::optional<std::string> old;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) old = v;
        }
        ~Env() {
            if (old) ::setenv(name, old->c_str(), 1);
            else ::unsetenv(name);
        }
        void Set(const char* v) {
            if (v) ::setenv(name, v, 1);
            else ::unsetenv(name);
        }
    } xdg("XDG_DATA_HOME"), home("HOME");
    const std::string here = fs::current_path().string();
    struct Case {
        const char* xdg;
        const char* home;
        std::string folder;
        std::string note;  // a part of what the player is told, empty: nothing
    };
    // An empty XDG_DATA_HOME counts as unset, without a note; a relative one is passed over with a
    // note. Without a usable HOME the folder falls back to one below the current directory, and
    // the player is told.
    const Case cases[] = {
        {"/tmp/xdg-test", "/home/p", "/tmp/xdg-test/cubefall", ""},
        {"", "/home/p", "/home/p/.local/share/cubefall", ""},
        {nullptr, "/home/p", "/home/p/.local/share/cubefall", ""},
        {"relative/data", "/home/p", "/home/p/.local/share/cubefall", "XDG_DATA_HOME (relative/data) is not an absolute path"},
        {nullptr, nullptr, here + "/cubefall-data", "no HOME is set: the game is saved in " + here + "/cubefall-data"},
        {"rel", "", here + "/cubefall-data", "the game is saved in " + here + "/cubefall-data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        xdg.Set(c.xdg);
        home.Set(c.home);
        std::string note;
        EXPECT_EQ(fw::FileSettings::DefaultFolder(&note), c.folder);
        if (c.note.empty()) EXPECT_EQ(note, "");
        else EXPECT_NE(note.find(c.note), std::string::npos) << note;
    }
}

// --- RecordingAudio

TEST(RecordingAudioTest, RecordsWhatPlays) {
    // With clipLengths empty, a named clip loads with a length of half a second. Once the table
    // has entries, a path it lacks gives null, as the second load of the click shows.
    fw::RecordingAudio audio;
    auto any = audio.Load("Audios/click");
    ASSERT_NE(any, nullptr);
    EXPECT_FLOAT_EQ(any->length, 0.5f);
    EXPECT_EQ(audio.Load(""), nullptr);

    audio.clipLengths = {{"Audios/bgm", 30.f}};
    EXPECT_EQ(audio.Load("Audios/click"), nullptr);
    auto bgm = audio.Load("Audios/bgm");
    ASSERT_NE(bgm, nullptr);
    const int v1 = audio.Play(*bgm, 0.8f, true, false);
    // The click clip was loaded before the table was filled and can still be played, though
    // loading it anew would now fail.
    const int v2 = audio.Play(*any, 1.f, false, true);
    EXPECT_GT(v1, 0);
    EXPECT_NE(v1, v2);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"Audios/bgm", "Audios/click"}));
    audio.SetVolume(v1, 0.2f);
    audio.SetMuted(v1, true);
    EXPECT_FLOAT_EQ(audio.voices.at(v1).volume, 0.2f);
    EXPECT_TRUE(audio.voices.at(v1).muted);
    // Stopping erases the voice's entry, which is why volume and mute are checked first; the other
    // voice is left alone.
    audio.Stop(v1);
    EXPECT_EQ(audio.voices.count(v1), 0u);
    EXPECT_EQ(audio.voices.count(v2), 1u);
}

}  // namespace
