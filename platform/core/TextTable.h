// The player-facing texts, one table per language, and the language now shown.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace fw {

class TextTable {
public:
    // A flat JSON object of key -> text. Throws std::runtime_error naming `where` on bad input.
    void Load(const std::string& language, const std::string& json, const std::string& where);
    bool Has(const std::string& language) const { return tables_.count(language) != 0; }
    // Adds (or replaces) one text of a loaded language: texts the game composes from its own tables.
    void Set(const std::string& language, const std::string& key, const std::string& text) {
        if (auto it = tables_.find(language); it != tables_.end()) it->second[key] = text;
    }
    std::vector<std::string> Languages() const;
    const std::map<std::string, std::string>* Table(const std::string& language) const;

    // The first language is the fallback for keys another table lacks.
    void SetFallback(const std::string& language) { fallback_ = language; }
    // False (and nothing changes) for a language without a table.
    bool SetLanguage(const std::string& language);
    const std::string& language() const { return language_; }

    // The key's text in the current language, else in the fallback; null when neither has it.
    const std::string* Find(const std::string& key) const;
    // Find, or the key itself.
    std::string Get(const std::string& key) const;
    // Get with "{0}", "{1}", ... replaced by the arguments.
    std::string Format(const std::string& key, const std::vector<std::string>& args) const;
    // A label's text: "@key" is looked up, anything else (and an unknown key) stands as it is.
    const std::string& Resolve(const std::string& text) const;

    static std::string Fill(const std::string& pattern, const std::vector<std::string>& args);

private:
    std::map<std::string, std::map<std::string, std::string>> tables_;
    std::string language_, fallback_;
};

}  // namespace fw
