// A game pad for a real `pelagor` process, where there is no pad and no /dev/uinput: loaded
// with LD_PRELOAD, it plugs an SDL virtual game controller into the game's own SDL and moves
// its stick and buttons as a test tells it, one command a line on the FIFO named by
// PELAGOR_TEST_PAD:
//   attach                plug the pad in (once SDL's controller subsystem is up)
//   axis AXIS VALUE       SDL_GameControllerAxis, -32768..32767
//   button BUTTON 0|1     SDL_GameControllerButton released / pressed
//   detach                unplug it
// SDL's joystick calls lock the joystick list, so they are safe from this thread; the game
// hears the pad through its ordinary controller events. Test-only: never installed.

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Lines from a raw descriptor, not a stdio stream: this thread sits in read() until the test
// writes, and a FILE it held locked there would hang the game's exit (fflush(nullptr) takes
// every stream's lock).
bool readLine(int fd, std::string& pending, std::string& line) {
    for (;;) {
        if (const std::size_t end = pending.find('\n'); end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

void serve(const char* fifo) {
    const int in = ::open(fifo, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    int device = -1;
    SDL_Joystick* pad = nullptr;
    std::string pending, line;
    while (readLine(in, pending, line)) {
        char verb[16] = {};
        int a = 0, b = 0;
        if (std::sscanf(line.c_str(), "%15s %d %d", verb, &a, &b) < 1) continue;
        if (std::strcmp(verb, "attach") == 0 && device < 0) {
            while (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_Delay(10);
            device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
            if (device >= 0) pad = SDL_JoystickOpen(device);
            if (!pad) std::fprintf(stderr, "VirtualPad: cannot attach: %s\n", SDL_GetError());
        } else if (std::strcmp(verb, "axis") == 0 && pad) {
            SDL_JoystickSetVirtualAxis(pad, a, static_cast<Sint16>(b));
        } else if (std::strcmp(verb, "button") == 0 && pad) {
            SDL_JoystickSetVirtualButton(pad, a, static_cast<Uint8>(b ? SDL_PRESSED : SDL_RELEASED));
        } else if (std::strcmp(verb, "detach") == 0 && pad) {
            SDL_JoystickClose(pad);
            pad = nullptr;
            SDL_JoystickDetachVirtual(device);
            device = -1;
        }
    }
    ::close(in);
}

struct Start {
    Start() {
        const char* fifo = std::getenv("PELAGOR_TEST_PAD");
        if (fifo && *fifo) std::thread(serve, fifo).detach();
    }
} start;

}  // namespace
