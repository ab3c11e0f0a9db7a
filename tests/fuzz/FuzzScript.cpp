// The script parser on any bytes: it never crashes, and a refusal is one short printable line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/run/Script.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::Script script;
    std::string error;
    if (host::parseScript(text, "fuzz.script", script, error)) {
        for (const host::ScriptCommand& command : script.commands) {
            if (command.kind == host::ScriptCommand::Kind::Screenshot && command.file.find('\0') != std::string::npos)
                std::abort();  // a NUL would cut the file name short
        }
    } else {
        fuzz::expectShortPrintable(error);
    }
    return 0;
}
