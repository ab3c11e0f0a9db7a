// The option parser on any command line: the input is split at NUL bytes into arguments.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/Options.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    host::HostOptions options;
    std::string error;
    if (host::parseOptions(args, options, error)) {
        if (options.windowWidth < 1 || options.windowWidth > host::kMaxWindowSide || options.windowHeight < 1 || options.windowHeight > host::kMaxWindowSide)
            std::abort();
    } else {
        fuzz::expectShortPrintable(error);
    }
    return 0;
}
