/*
 * Turns an option's text into a checked value or throws BadValue. The whole-number options share
 * one parser, WholeNumber, and differ only in their bounds and cast; a language must match an
 * entry of kLanguages exactly.
 */
#include "app/OptionValues.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "game/GameData.h"
#include "support/Texts.h"

long long WholeNumber(const std::string& name, const std::string& text, long long lo, long long hi) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // strtoll skips leading spaces and stops at the first character it cannot use, so both ends
    // are checked: " 12" and "12x" fail. ERANGE catches digits beyond long long, which come back
    // clamped.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        throw BadValue(name + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" + text + "'");
    return v;
}

double Number(const std::string& name, const std::string& text, double lo, double hi, const char* range) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "nan", and a NaN compares false with both bounds, so only isfinite refuses
    // it.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || *end != '\0' || !std::isfinite(v) || v < lo || v > hi)
        throw BadValue(name + " takes a number " + range + ", not '" + text + "'");
    return v;
}

uint32_t SeedValue(const std::string& name, const std::string& text) {
    return static_cast<uint32_t>(WholeNumber(name, text, 0, 4294967295LL));
}

int ChannelValue(const std::string& name, const std::string& text) { return static_cast<int>(WholeNumber(name, text, 0, 1000000)); }

int TestLevelValue(const std::string& name, const std::string& text) {
    return static_cast<int>(WholeNumber(name, text, 1, GameData::maxLevel - 1));
}

std::string LanguageValue(const std::string& name, const std::string& text) {
    if (std::find(kLanguages.begin(), kLanguages.end(), text) != kLanguages.end()) return text;
    std::string spoken;
    // Three entries a, b, c would read "a, b or c".
    for (size_t i = 0; i < kLanguages.size(); ++i)
        spoken += (i == 0 ? "" : i + 1 == kLanguages.size() ? " or " : ", ") + kLanguages[i];
    throw BadValue(name + " takes " + spoken + ", not '" + text + "'");
}
