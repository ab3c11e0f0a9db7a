#pragma once
// Sets environment variables for one scope and puts back what was there before (set or unset),
// in reverse order, when the scope ends. Tests use it for whatever they change process-wide
// (SDL drivers, DISPLAY, HOME, XDG_*, TZ, LANG, PATH), so no test leaks its environment into
// the next one, whatever order they run in. Setting TZ also re-reads the time zone (tzset),
// both ways, so the C library's local time follows.

#include <time.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace test_support {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<std::string, std::optional<std::string>>> values) {
        for (const auto& [name, value] : values) set(name, value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

    // Sets `name` to `value`, or unsets it when `value` is empty (std::nullopt).
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }
    void unset(const std::string& name) { set(name, std::nullopt); }
    // Unsets every variable whose name starts with `prefix` (e.g. all of SDL's, "SDL_").
    void unsetStartingWith(std::string_view prefix) {
        std::vector<std::string> names;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            const std::string_view name = entry.substr(0, entry.find('='));
            if (name.substr(0, prefix.size()) == prefix) names.emplace_back(name);
        }
        for (const std::string& name : names) unset(name);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
        if (name == "TZ") ::tzset();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support
