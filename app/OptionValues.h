// The checks of the options every entry point takes (the desktop's command line, the page's
// address): one set of bounds and words, so the page refuses what the desktop refuses, in the
// same terms. Each throws BadValue with a message naming the option as the caller spells it.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole text as a whole number within [lo, hi]; nothing is cut to fit.
long long WholeNumber(const std::string& name, const std::string& text, long long lo, long long hi);
// The whole text as a finite number within [lo, hi]; `range` says it in words.
double Number(const std::string& name, const std::string& text, double lo, double hi, const char* range);

uint32_t SeedValue(const std::string& name, const std::string& text);
int ChannelValue(const std::string& name, const std::string& text);
// A test level whose next level a saved record can still hold.
int TestLevelValue(const std::string& name, const std::string& text);
// One of the languages the game speaks.
std::string LanguageValue(const std::string& name, const std::string& text);
