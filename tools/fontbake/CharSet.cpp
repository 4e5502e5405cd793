/*
 * Collects the code points to bake, with the place where each was first met. Plain text files,
 * JSON string values and C++ string literals all end in AddText, which decodes UTF-8, drops what
 * cannot be drawn and adds the rest to one map. Entries already in the map are left alone, so the
 * order of calls decides which origin is kept. The constructor runs first and therefore claims
 * printable ASCII.
 */
#include "tools/fontbake/CharSet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/gles2/BakedFont.h"

namespace fontbake {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    // An empty file sets the fail bit on s, but str() still gives the empty string.
    s << in.rdbuf();
    return s.str();
}

// The lead byte tells the length and each further byte holds six bits: U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The cast matters because isalnum is undefined for negative values, which the bytes of UTF-8 text
// can be where char is signed.
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier or number that ends right before `pos`.
std::string TokenBefore(const std::string& s, size_t pos) {
    // Walks back from pos, so the quote in 1'000 gives "1", the one in u8R"( gives "u8R", and one
    // after a space gives an empty string.
    size_t b = pos;
    while (b > 0 && (IdentChar(s[b - 1]) || s[b - 1] == '.')) --b;
    return s.substr(b, pos - b);
}

}  // namespace

bool Drawable(char32_t cp) {
    // U+FEFF is left out because a text file taken whole may begin with it as a byte order mark.
    return cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F) && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFEFF &&
           cp != 0xFFFD && cp <= 0x10FFFF;
}

std::string CppStringLiterals(const std::string& src) {
    std::string out;
    const size_t n = src.size();
    size_t i = 0;
    while (i < n) {
        const char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            // Stops on the newline, which the last branch then steps over. Skipping comments keeps
            // a quote or apostrophe inside them from opening a literal.
            i = src.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == '\'') {
            // A quote inside a number is a digit separator (1'000), not a character literal.
            const std::string tok = TokenBefore(src, i);
            if (!tok.empty() && (std::isdigit(static_cast<unsigned char>(tok[0])) || tok[0] == '.')) {
                ++i;
                continue;
            }
            // Skipped so that '"' does not open a string. A backslash takes the next character
            // with it, so '\'' does not end early, and a newline ends the skip so that a stray
            // apostrophe costs one line at most.
            for (++i; i < n && src[i] != '\'' && src[i] != '\n'; ++i)
                if (src[i] == '\\') ++i;
            ++i;
        } else if (c == '"') {
            const std::string tok = TokenBefore(src, i);
            if (tok == "R" || tok == "u8R" || tok == "uR" || tok == "UR" || tok == "LR") {
                // The text between the quote and the parenthesis is the delimiter: R"x(a"b)x" ends
                // only at )x" and yields a"b. Backslashes in it are plain characters. Without an
                // end, the rest of the source is taken.
                const size_t open = src.find('(', i + 1);
                if (open == std::string::npos) break;
                const std::string close = ")" + src.substr(i + 1, open - i - 1) + "\"";
                const size_t end = src.find(close, open + 1);
                out += src.substr(open + 1, (end == std::string::npos ? n : end) - open - 1);
                if (end == std::string::npos) break;
                i = end + close.size();
                continue;
            }
            // A newline also ends the literal, so an unclosed quote does not swallow the lines
            // after it.
            for (++i; i < n && src[i] != '"' && src[i] != '\n'; ++i) {
                if (src[i] != '\\') {
                    out += src[i];
                    continue;
                }
                if (++i >= n) break;
                const char e = src[i];
                if (e == '\\' || e == '"' || e == '\'' || e == '?') {
                    out += e;
                } else if (e == 'u' || e == 'U') {
                    const size_t digits = e == 'u' ? 4 : 8;
                    if (i + digits < n && std::all_of(src.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                      src.begin() + static_cast<std::ptrdiff_t>(i + 1 + digits),
                                                      [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); })) {
                        AppendUtf8(out, static_cast<char32_t>(std::stoul(src.substr(i + 1, digits), nullptr, 16)));
                        i += digits;
                    }
                } else if (e == 'x') {
                    while (i + 1 < n && std::isxdigit(static_cast<unsigned char>(src[i + 1]))) ++i;
                }
                // Other escapes are control characters or raw bytes: nothing to draw.
            }
            // Steps over the closing quote, or over the newline that ended the literal.
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// Numbers, booleans and null add nothing. Strings are joined without a separator, which does no
// harm as only the single characters matter later.
void JsonStringValues(const nlohmann::json& j, std::string& out) {
    if (j.is_string()) {
        out += j.get_ref<const std::string&>();
    } else if (j.is_object()) {
        for (const auto& [key, value] : j.items()) JsonStringValues(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) JsonStringValues(value, out);
    }
}

CharSet::CharSet() {
    for (char32_t cp = 32; cp <= 126; ++cp) chars_.emplace(cp, "printable ASCII");
}

void CharSet::AddText(const std::string& utf8, const std::string& origin) {
    // emplace leaves an existing entry as it is, and so keeps the first origin.
    for (char32_t cp : fw::BakedFont::DecodeUtf8(utf8))
        if (Drawable(cp)) chars_.emplace(cp, origin);
}

void CharSet::AddFile(const std::string& path) { AddText(ReadWhole(path), path); }

void CharSet::ScanDir(const std::string& dir, std::ostream& warn) {
    if (!fs::is_directory(dir)) throw std::runtime_error("no such directory " + dir);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext == ".json" || ext == ".cpp" || ext == ".h") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // the same order, so the same first origins, on every machine
    for (const fs::path& file : files) {
        // Read outside the try block, so a file that cannot be opened ends the scan with an
        // exception, while bad JSON only gives a warning.
        const std::string text = ReadWhole(file);
        if (file.extension() == ".json") {
            try {
                std::string strings;
                // A file that fails to parse throws here, before AddText, and so adds no
                // characters.
                JsonStringValues(nlohmann::json::parse(text), strings);
                AddText(strings, file.string());
            } catch (const nlohmann::json::exception& e) {
                warn << "fontbake: " << file.string() << ": not read (" << e.what() << ")\n";
            }
        } else {
            AddText(CppStringLiterals(text), file.string());
        }
    }
}

}  // namespace fontbake
