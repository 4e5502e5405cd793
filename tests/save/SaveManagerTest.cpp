// The saved player record: round trips, the first run, older and damaged records, and a
// fuzzed loader that never crashes and never loses the stored text.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>
#include <cereal/external/base64.hpp>
#include <cereal/types/vector.hpp>

#include "game/SaveManager.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "support/MyDebug.h"

// The record as version 0 wrote it: no sound switches yet.
struct OldCubeData {
    int32_t color, row, column;
    template <class Archive>
    void serialize(Archive& ar, std::uint32_t) {
        // The binary archive stores no field names, so the order here is the byte layout and must
        // stay as version 0 wrote it.
        ar(color, row, column);
    }
};
struct OldGameData {
    int32_t diamond, item1Count, item2Count, item3Count, lastLevel, lastScore;
    std::vector<OldCubeData> lastData;
    int32_t highScore;
    template <class Archive>
    void serialize(Archive& ar, std::uint32_t) {
        // The high score comes after the block list, so its offset depends on the number of
        // blocks.
        ar(diamond, item1Count, item2Count, item3Count, lastLevel, lastScore, lastData, highScore);
    }
};
// The macro specialises a cereal template and has to stand at global scope, outside the unnamed
// namespace below.
CEREAL_CLASS_VERSION(OldCubeData, 0)
CEREAL_CLASS_VERSION(OldGameData, 0)

namespace {

const std::string kKey = "savedata";
// Compared as a whole line, trailing space included.
const std::string kDefaultLog = "Error: savedata does not exist-> set default value ";

std::string Bytes(const std::string& base64) { return cereal::base64::decode(base64); }
// Works from the data pointer and the size, so zero bytes inside a record survive the encoding.
std::string Text(const std::string& bytes) {
    return cereal::base64::encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

GameData FullRecord() {
    GameData d;
    d.diamond = 1234;
    d.item1Count = 3;
    d.item2Count = 0;
    d.item3Count = 7;
    d.lastLevel = 12;
    d.lastScore = 45678;
    d.highScore = 99999;
    // Differs from the default, which is on, so a load that skipped this field would show up in
    // the comparisons.
    d.sound = false;
    d.music = true;
    // Two columns, bottom first, as the board lists them.
    d.lastData = {{1, 0, 0}, {5, 1, 0}, {3, 2, 0}, {2, 0, 1}, {4, 1, 1}};
    return d;
}

class SaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene only borrows the store. It lives in memory, so each test starts with no stored
        // keys.
        scene.settings = &settings;
        save = scene.CreateObject("GameManager")->AddComponent<SaveManager>();
        MyDebug::observer = [this](const std::string& s) { log.push_back(s); };
    }
    // The observer is shared by all tests and its lambda holds this fixture, so it must be cleared
    // before the fixture goes away.
    void TearDown() override { MyDebug::observer = nullptr; }

    // Loads `text` as the stored record and checks the damaged-record path: defaults, the text
    // kept under both keys, one log line naming the fault.
    void ExpectKeptAsDamaged(const std::string& text) {
        settings.SetString(kKey, text);
        // Drops the lines of earlier loads and saves, so that the count below covers this one
        // load.
        log.clear();
        EXPECT_EQ(save->Load(), GameData{});
        EXPECT_EQ(settings.GetString(kKey, ""), text);
        EXPECT_EQ(settings.GetString(SaveManager::damagedKey, ""), text);
        ASSERT_EQ(log.size(), 1u);
        // Searching backwards from position 0 can match only there, which makes this a test of the
        // prefix. The fault in the brackets is left open.
        EXPECT_EQ(log[0].rfind("Error: savedata is damaged (", 0), 0u) << log[0];
    }

    fw::Scene scene;
    fw::MemorySettings settings;
    SaveManager* save = nullptr;
    std::vector<std::string> log;
};

TEST_F(SaveManagerTest, FirstRunGivesTheDefaultRecord) {
    const GameData d = save->Load();
    EXPECT_EQ(d.diamond, 0);
    EXPECT_EQ(d.item1Count + d.item2Count + d.item3Count, 0);
    EXPECT_EQ(d.lastLevel, 0);
    EXPECT_EQ(d.lastScore, 0);
    EXPECT_TRUE(d.lastData.empty());
    EXPECT_EQ(d.highScore, 0);
    EXPECT_TRUE(d.sound);
    EXPECT_TRUE(d.music);
    EXPECT_EQ(log, std::vector<std::string>{kDefaultLog});
    // Loading the defaults writes nothing, neither a record nor a damaged copy. A missing key is a
    // first run, whereas a key with an empty text counts as damaged.
    EXPECT_TRUE(settings.Values().empty());
}

TEST_F(SaveManagerTest, SavedRecordsLoadUnchanged) {
    GameData emptyBoard = FullRecord();
    emptyBoard.lastData.clear();
    GameData fullBoard = FullRecord();
    fullBoard.lastData.clear();
    // A hundred blocks is the most a record may hold. They are listed column by column, bottom
    // first, with colours kept within 1 to 5: row 1 of column 0 gets 1 + 3 % 5 = 4.
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 10; ++r) fullBoard.lastData.push_back({1 + (r * 3 + c) % 5, r, c});
    for (const GameData& d : {FullRecord(), emptyBoard, fullBoard, GameData{}}) {
        log.clear();
        save->Save(d);
        EXPECT_EQ(log, std::vector<std::string>{"SAVE DATA"});
        // A fresh component, as in the next run.
        SaveManager* next = scene.CreateObject("next")->AddComponent<SaveManager>();
        // The second component never saw the record in memory, so what it returns must have come
        // through the stored text.
        EXPECT_EQ(next->Load(), d);
    }
}

TEST_F(SaveManagerTest, TheStoredValueIsOneBase64TextOfTheRecord) {
    save->Save(FullRecord());
    ASSERT_EQ(settings.Values().size(), 1u);
    const std::string text = settings.GetString(kKey, "");
    EXPECT_EQ(text, SaveManager::SerializeProperties(FullRecord()));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    // Decoding and encoding again must give the same text, so the padding is in its usual form and
    // nothing follows it.
    EXPECT_EQ(Text(Bytes(text)), text);
    // The checksum header, then the little-endian marker, the record's version and the
    // diamonds, all little-endian.
    const std::string bytes = Bytes(text);
    // Six bytes of header, one of marker, four of version and four of diamonds make the 15 that
    // are read below.
    ASSERT_GE(bytes.size(), 15u);
    EXPECT_EQ(bytes.substr(0, 2), "CF");
    // The length is given because the literal contains zero bytes and would otherwise end at the
    // first. After the marker 01 comes version 2, then 1234 = 0x04d2 with its low byte first.
    EXPECT_EQ(bytes.substr(6, 9), std::string("\x01\x02\x00\x00\x00\xd2\x04\x00\x00", 9));
}

TEST_F(SaveManagerTest, AnOlderRecordLoadsWithDefaultsForItsMissingFields) {
    const OldGameData old{1234, 3, 0, 7, 12, 45678, {{1, 0, 0}, {5, 1, 0}, {3, 2, 0}, {2, 0, 1}, {4, 1, 1}}, 99999};
    std::ostringstream out(std::ios::binary);
    {
        // The inner block destroys the archive before the stream is read, as cereal promises
        // complete output only then.
        cereal::PortableBinaryOutputArchive ar(out, cereal::PortableBinaryOutputArchive::Options::LittleEndian());
        ar(old);
    }
    // Zero bytes after it, where a careless reader would find its sound switches off.
    settings.SetString(kKey, Text(out.str() + std::string(16, '\0')));
    GameData expected = FullRecord();
    // The old record has no switches, so they must take the default, on, although FullRecord has
    // the sound off.
    expected.sound = true;
    expected.music = true;
    EXPECT_EQ(save->Load(), expected);
    EXPECT_FALSE(settings.HasKey(SaveManager::damagedKey));
}

TEST_F(SaveManagerTest, BytesAfterTheRecordAreIgnored) {
    const std::string bytes = Bytes(SaveManager::SerializeProperties(FullRecord()));
    const std::string junk("\xff junk \x01\x02", 10);
    // The tails differ in length and content, and none may affect the checksum: it has to cover
    // the record alone, not everything up to the end of the text.
    for (const std::string& tail : {std::string(1, '\0'), std::string(200, '\0'), junk}) {
        settings.SetString(kKey, Text(bytes + tail));
        EXPECT_EQ(save->Load(), FullRecord());
    }
    EXPECT_FALSE(settings.HasKey(SaveManager::damagedKey));
}

TEST_F(SaveManagerTest, AnUnreadableTextIsKeptAndTheDefaultRecordUsed) {
    const std::string good = Bytes(SaveManager::SerializeProperties(FullRecord()));
    // Overwrites as many bytes as it is given, on a copy, so the record keeps its length and the
    // offsets below stay valid from case to case.
    auto patched = [&](size_t at, const std::string& with) {
        return Text(std::string(good).replace(at, with.size(), with));
    };
    // The header is "CF" and a four-byte checksum. Behind it come the marker (1 byte), the record
    // version (4) and the six numbers before the block list (24), which puts the list's eight-byte
    // count at offset 35. The version of the block type follows at 43 and the first block's colour
    // at 47.
    const size_t header = 6, sizeTag = header + 1 + 4 + 6 * 4;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not Base64", "this is not a record"},
        {"Base64 cut short", SaveManager::SerializeProperties(FullRecord()).substr(0, 10)},
        {"a stray character", "AQEAAA!A"},
        // cereal's decoder would stop there and read the record before it
        {"a line break after the text", SaveManager::SerializeProperties(FullRecord()) + "\n"},
        {"cut record", Text(good.substr(0, good.size() - 1))},
        {"no byte-order marker", patched(header, "\x07")},
        {"a later record version", patched(header + 1, std::string("\x03\x00\x00\x00", 4))},
        {"an older version behind the checksum", patched(header + 1, std::string("\x01\x00\x00\x00", 4))},
        {"a flipped bit in the header", patched(0, "B")},
        {"a later block version", patched(sizeTag + 8, std::string("\x01\x00\x00\x00", 4))},
        {"a block count past the data", patched(sizeTag, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8))},
        {"a switch that is neither on nor off", patched(good.size() - 1, "\x02")},
        {"a flipped bit in the diamonds", patched(header + 5, "\xd3")},
        {"a flipped bit in a block", patched(sizeTag + 8 + 4, "\x03")},
        {"a flipped bit in the checksum", patched(2, std::string(1, static_cast<char>(good[2] ^ 0x10)))},
        {"no checksum", Text(good.substr(header))},
        {"a negative level", patched(header + 1 + 4 + 4 * 4, std::string("\xff\xff\xff\xff", 4))},
    };
    for (const Case& c : cases) {
        // Names the case in failures reported from inside the shared helper.
        SCOPED_TRACE(c.what);
        ExpectKeptAsDamaged(c.text);
    }
}

// Records with a valid checksum whose numbers play cannot use: the next clear or grant would wrap.
TEST_F(SaveManagerTest, OutOfRangeNumbersAreKeptAsDamaged) {
    struct Case {
        const char* what;
        // Spoils one number of a fresh FullRecord. The lambdas capture nothing, so they convert to
        // plain function pointers.
        void (*spoil)(GameData&);
    };
    const Case cases[] = {
        {"negative diamonds", [](GameData& d) { d.diamond = -1; }},
        {"diamonds past the limit", [](GameData& d) { d.diamond = GameData::maxDiamond + 1; }},
        {"bombs near the int limit", [](GameData& d) { d.item1Count = 2147483640; }},
        {"negative switches", [](GameData& d) { d.item2Count = -5; }},
        {"shuffles past the limit", [](GameData& d) { d.item3Count = GameData::maxItemCount + 1; }},
        {"a level past the limit", [](GameData& d) { d.lastLevel = GameData::maxLevel + 1; }},
        {"a score that turns negative on the next clear", [](GameData& d) { d.lastScore = 2147483647; }},
        {"a negative high score", [](GameData& d) { d.highScore = -1; }},
        {"more blocks than cells", [](GameData& d) { d.lastData.assign(101, CubeData{1, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData d = FullRecord();
        c.spoil(d);
        // SerializeProperties writes the bad number without complaint and with a matching
        // checksum, so it is the range check on loading that has to refuse the record.
        ExpectKeptAsDamaged(SaveManager::SerializeProperties(d));
    }
    // The limits themselves load.
    GameData top = FullRecord();
    // All limits are inclusive, and a record with every number at its limit at once must load.
    top.diamond = GameData::maxDiamond;
    top.item1Count = top.item2Count = top.item3Count = GameData::maxItemCount;
    top.lastLevel = GameData::maxLevel;
    top.lastScore = top.highScore = GameData::maxScore;
    settings.SetString(kKey, SaveManager::SerializeProperties(top));
    EXPECT_EQ(save->Load(), top);
}

TEST_F(SaveManagerTest, ARecordOfTheLastVersionWithoutAChecksumStillLoads) {
    // Version 1: the fields of today, no checksum after them.
    const std::string v2 = Bytes(SaveManager::SerializeProperties(FullRecord()));
    std::string v1 = v2.substr(6);
    // Byte 0 is the marker and byte 1 the low byte of the version, so this turns 2 into 1. Only a
    // version before 2 may come without a checksum: the damaged cases above refuse both a version
    // 2 record without one and a version 1 record behind one.
    v1[1] = 1;
    settings.SetString(kKey, Text(v1 + std::string(8, '\0')));
    EXPECT_EQ(save->Load(), FullRecord());
    EXPECT_FALSE(settings.HasKey(SaveManager::damagedKey));
}

TEST_F(SaveManagerTest, AFlippedBitInTheKeyNameIsFoundAndNamed) {
    // The letters d and D differ in a single bit (0x64 and 0x44). The right key is absent here,
    // and the load has to find the record under its near miss.
    settings.SetString("saveData", SaveManager::SerializeProperties(FullRecord()));
    log.clear();
    EXPECT_EQ(save->Load(), FullRecord());
    ASSERT_EQ(log.size(), 1u);
    // The log line must contain the wrong key, so that the damage to the name can be seen.
    EXPECT_NE(log[0].find("saveData"), std::string::npos) << log[0];
    // Damaged under the wrong name too: kept aside like any damaged text.
    settings.DeleteAll();
    // Another single bit: the letter a is 0x61 and the backquote 0x60.
    settings.SetString("savedat`", "not a record");
    EXPECT_EQ(save->Load(), GameData{});
    EXPECT_EQ(settings.GetString(SaveManager::damagedKey, ""), "not a record");
}

TEST_F(SaveManagerTest, AfterADamagedTextTheNextSaveIsFreshAndTheNewestDamageIsKept) {
    ExpectKeptAsDamaged("first damage");
    // Loading again (a run that ended before any save point) keeps the same text.
    ExpectKeptAsDamaged("first damage");
    save->Save(FullRecord());
    EXPECT_EQ(save->Load(), FullRecord());
    // Neither the save nor the good load after it touches the text set aside. Only newer damage
    // replaces it, as the next line checks.
    EXPECT_EQ(settings.GetString(SaveManager::damagedKey, ""), "first damage");
    ExpectKeptAsDamaged("second damage");
}

TEST_F(SaveManagerTest, ARecordTheGameCouldNotContinueIsNotSaved) {
    save->Save(FullRecord());
    const std::string stored = settings.GetString(kKey, "");
    // The values just outside both ends of the allowed range. Save has to check before it writes,
    // since the good record from above must still be stored afterwards.
    for (int level : {-1, GameData::maxLevel + 1}) {
        GameData bad = FullRecord();
        bad.lastLevel = level;
        log.clear();
        save->Save(bad);
        EXPECT_EQ(settings.GetString(kKey, ""), stored);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind("Error: savedata not saved-> ", 0), 0u) << log[0];
    }
}

// Whatever the stored text, Load returns a record the game can play from and keeps the text.
TEST_F(SaveManagerTest, FuzzedTextsNeverCrashTheLoader) {
    // The fixed seed repeats the same texts on every run. The standard fixes the output of
    // mt19937, and taking remainders avoids the distributions, whose results vary between
    // libraries.
    std::mt19937 rng(20240531);
    const std::string good = Bytes(SaveManager::SerializeProperties(FullRecord()));
    std::vector<std::string> texts;
    // Every proper prefix of the record, from no bytes at all to all but the last one.
    for (size_t n = 0; n < good.size(); ++n) texts.push_back(Text(good.substr(0, n)));
    // Random bytes: old and checked records.
    const std::string heads[] = {"", "\x01", "CF"};
    for (int i = 0; i < 3000; ++i) {
        std::string b = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        // Flips one bit at a time. Two flips may hit the same bit and cancel, which leaves the
        // good record unchanged.
        for (int f = 0; f < flips; ++f) b[rng() % b.size()] ^= static_cast<char>(1u << (rng() % 8));
        texts.push_back(Text(b));
    }
    for (int i = 0; i < 2000; ++i) {
        std::string b(rng() % 120, '\0');
        for (char& ch : b) ch = static_cast<char>(rng());
        // Random bytes would seldom pass the first check by chance. The heads let two thirds of
        // them get further, into the old format or the checksum test.
        b = heads[i % 3] + b;  // past the byte-order or header check
        // Every fifth text goes in as raw bytes, to test the Base64 check itself. Since 3 and 5
        // share no factor, each head also occurs raw.
        texts.push_back(i % 5 == 0 ? b : Text(b));
    }
    int loaded = 0;
    for (const std::string& text : texts) {
        // Clears the copy set aside for the previous text. The presence of that key tells below
        // whether this load was refused.
        settings.DeleteAll();
        settings.SetString(kKey, text);
        const GameData d = save->Load();
        // An empty string means that no fault was found. This must hold for the defaults as well
        // as for a loaded record.
        EXPECT_EQ(SaveManager::Validate(d), "");
        EXPECT_EQ(settings.GetString(kKey, ""), text);
        if (settings.HasKey(SaveManager::damagedKey)) {
            EXPECT_EQ(settings.GetString(SaveManager::damagedKey, ""), text);
            EXPECT_EQ(d, GameData{});
        } else {
            ++loaded;
            // Only flips that cancel out load: the checksum catches the rest.
            EXPECT_EQ(d, FullRecord());
        }
    }
    // Every cut of the record is refused.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(SaveManager::DeserializeProperties(Text(good.substr(0, n))));
    // Flips have to cancel exactly for a record to load, so only a few of the 3000 altered ones
    // should get here.
    EXPECT_LT(loaded, 100);
}

}  // namespace
