// desktop.conf of any bytes, read through the window's public reader: whatever the file holds,
// the settings come out in their ranges, every log line about it is one short printable line,
// and what the game would write back reads in again to the same settings.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "host/desktop/Settings.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool inRange(const host::DesktopSettings& s) {
    auto sensitivity = [](float v) { return std::isfinite(v) && v >= 0.25f && v <= 4.0f; };
    auto volume = [](int v) { return v >= 0 && v <= 100; };
    return sensitivity(s.sensitivityX) && sensitivity(s.sensitivityY) && volume(s.musicVolume) &&
           volume(s.effectsVolume) && s.windowWidth >= 0 && s.windowHeight >= 0 && s.frameWidth >= 0 &&
           s.frameHeight >= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        engine::addLogSink([](std::string_view line) { fuzz::expectShortPrintable(line); });
        char name[] = "/tmp/pelagor-fuzz-conf-XXXXXX";
        return std::string(::mkdtemp(name) ? name : "/tmp") + "/desktop.conf";
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    host::DesktopSettings settings;
    host::loadDesktopSettings(path, settings);
    if (!inRange(settings)) std::abort();

    // The game writes back what it read; reading that gives the same text again.
    const std::string written = host::formatDesktopSettings(settings);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << written;
    host::DesktopSettings again;
    if (!host::loadDesktopSettings(path, again) || !inRange(again)) std::abort();
    if (host::formatDesktopSettings(again) != written) std::abort();
    return 0;
}
