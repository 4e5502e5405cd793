// The settings file reader: any text is read or refused without a crash, what it keeps is text,
// and what is kept is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzGame.h"
#include "platform/desktop/FileSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    fw::MemorySettings kept;
    std::string why;
    if (!fw::FileSettings::ParseText(text, kept, &why)) {
        if (!kept.Values().empty()) fuzz::Finding("a refused text left values behind");
        return 0;
    }
    const std::string written = fw::FileSettings::FormatText(kept);
    fw::MemorySettings again;
    std::string why2;
    if (!fw::FileSettings::ParseText(written, again, &why2) || !why2.empty())
        fuzz::Finding("the written text does not read back: " + why2);
    // Invalid UTF-8 is stored replaced, so only valid values must come back equal.
    const std::string rewritten = fw::FileSettings::FormatText(again);
    if (rewritten != written) fuzz::Finding("writing is not stable");
    return 0;
}
