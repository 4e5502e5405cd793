/*
 * Turns JSON objects into one key-to-text map per language and looks texts up in them. Loading
 * fills a table and, the first time, picks the current and the fallback language; a lookup then
 * tries those two in that order. Get, Format and Resolve build on Find and differ in what they
 * give for a missing key.
 */
#include "platform/core/TextTable.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace fw {

// The new table is built aside and moved in only once each entry has passed, so input that throws
// leaves the loaded texts as they were. Loading a language again replaces its whole table, texts
// added by Set included, and pointers Find gave into it no longer hold.
void TextTable::Load(const std::string& language, const std::string& json, const std::string& where) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(json);
    } catch (const std::exception& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    if (!j.is_object()) throw std::runtime_error(where + ": a text table is an object of key -> text");
    std::map<std::string, std::string> table;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string()) throw std::runtime_error(where + ": the text of " + it.key() + " is not a string");
        table[it.key()] = it.value().get<std::string>();
    }
    tables_[language] = std::move(table);
    if (fallback_.empty()) fallback_ = language;
    if (language_.empty()) language_ = language;
}

std::vector<std::string> TextTable::Languages() const {
    std::vector<std::string> out;
    for (const auto& entry : tables_) out.push_back(entry.first);
    return out;
}

const std::map<std::string, std::string>* TextTable::Table(const std::string& language) const {
    auto it = tables_.find(language);
    return it == tables_.end() ? nullptr : &it->second;
}

bool TextTable::SetLanguage(const std::string& language) {
    if (!Has(language)) return false;
    language_ = language;
    return true;
}

// An empty text counts as found and does not fall through to the fallback.
const std::string* TextTable::Find(const std::string& key) const {
    for (const std::string* lang : {&language_, &fallback_}) {
        auto t = tables_.find(*lang);
        if (t == tables_.end()) continue;
        auto it = t->second.find(key);
        if (it != t->second.end()) return &it->second;
    }
    return nullptr;
}

std::string TextTable::Get(const std::string& key) const {
    const std::string* found = Find(key);
    return found ? *found : key;
}

std::string TextTable::Fill(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i);
            // One or two digits: "{12}" has close - i = 3 and passes, while "{}" and "{123}" are
            // copied as written.
            if (close != std::string::npos && close > i + 1 && close - i <= 3) {
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) digits = digits && pattern[k] >= '0' && pattern[k] <= '9';
                if (digits) {
                    const size_t n = std::stoul(pattern.substr(i + 1, close - i - 1));
                    // A number past the arguments leaves nothing: "{0}/{2}" with "3" and "9" gives
                    // "3/". Inserted text is not scanned again, so braces in it stay.
                    if (n < args.size()) out += args[n];
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string TextTable::Format(const std::string& key, const std::vector<std::string>& args) const {
    return Fill(Get(key), args);
}

// The result may refer to the argument itself, so it must not outlive it.
const std::string& TextTable::Resolve(const std::string& text) const {
    if (text.size() < 2 || text[0] != '@') return text;
    // An unknown key shows as it was written, "@key", so it is seen rather than blank.
    const std::string* found = Find(text.substr(1));
    return found ? *found : text;
}

}  // namespace fw
