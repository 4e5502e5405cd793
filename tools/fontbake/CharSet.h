// Which characters the game can show: everything its texts, templates and code spell out.
#pragma once
#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace fontbake {

// Control characters, lone surrogates and U+FFFD (what bad bytes decode to) draw nothing.
bool Drawable(char32_t cp);

// The contents of every double-quoted string literal in C++ source, concatenated; comments
// and character literals are skipped, \u and \U escapes resolved.
std::string CppStringLiterals(const std::string& source);

// Every string value in a JSON document, concatenated; object keys are names, never shown.
void JsonStringValues(const nlohmann::json& j, std::string& out);

class CharSet {
public:
    CharSet();  // starts with printable ASCII
    void AddText(const std::string& utf8, const std::string& origin);
    // A UTF-8 text file, taken whole. Throws when it cannot be read.
    void AddFile(const std::string& path);
    // *.json string values and *.cpp / *.h string literals, recursively. Throws on a
    // missing directory; a file that does not parse is reported on `warn` and skipped.
    void ScanDir(const std::string& dir, std::ostream& warn);

    // Code point -> where it was first seen, in code point order.
    const std::map<char32_t, std::string>& chars() const { return chars_; }

private:
    std::map<char32_t, std::string> chars_;
};

}  // namespace fontbake
