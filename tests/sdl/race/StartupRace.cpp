// sdl_startup_race PICTURE: the game's start-up order (the picture decoder made on the main
// thread, then a picture decoded on a worker while the main thread goes on with sound), with
// the worst interleaving forced instead of hoped for.
//
// SDL works out the CPU's features lazily and without a lock, on whichever thread asks first.
// Here `cpuid` is made to trap (arch_prctl ARCH_SET_CPUID) and is carried out by the SIGSEGV
// handler; the first `cpuid` a worker runs inside libSDL2 is held there until the main thread
// has asked SDL what the CPU can do and made the audio stream every sound effect needs (mono
// 44.1 kHz S16 to the device's stereo). If the features were not settled before the worker
// started, the main thread sees a CPU without SSE2 and the stream cannot be made.
//
// Prints one line per finding; exit 0 when all is well, 1 on a wrong finding, 77 when `cpuid`
// cannot be made to trap on this machine (no CPUID faulting: some CPUs and hypervisors).

#include <SDL.h>

#include <asm/prctl.h>
#include <cpuid.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sdl/SdlPlatform.h"

namespace {

std::uintptr_t sdlTextBegin = 0, sdlTextEnd = 0;  // libSDL2's executable segment
pthread_t mainThread;
std::atomic<bool> workerHeld{false};
std::atomic<bool> mainDone{false};
std::atomic<int> trapped{0};

bool setCpuidFaulting(bool on) { return syscall(SYS_arch_prctl, ARCH_SET_CPUID, on ? 0L : 1L) == 0; }

int findSdlText(dl_phdr_info* info, std::size_t, void*) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libSDL2-2.0.so")) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        sdlTextBegin = info->dlpi_addr + segment.p_vaddr;
        sdlTextEnd = sdlTextBegin + segment.p_memsz;
        return 1;
    }
    return 0;
}

// Carries out the trapped `cpuid` (with trapping off for that one instruction) and steps over it.
void onFault(int, siginfo_t*, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    greg_t* regs = uc->uc_mcontext.gregs;
    const auto* at = reinterpret_cast<const unsigned char*>(regs[REG_RIP]);
    if (at[0] != 0x0f || at[1] != 0xa2) {  // a real fault: let it kill the process as usual
        signal(SIGSEGV, SIG_DFL);
        return;
    }
    trapped.fetch_add(1);
    const auto ip = static_cast<std::uintptr_t>(regs[REG_RIP]);
    if (ip >= sdlTextBegin && ip < sdlTextEnd && !pthread_equal(pthread_self(), mainThread) &&
        !workerHeld.exchange(true)) {
        // Held at most 20 s: a main thread that never comes would otherwise hang the test.
        for (int i = 0; i < 20000 && !mainDone.load(); ++i) {
            timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    unsigned a = 0, b = 0, c = 0, d = 0;
    setCpuidFaulting(false);
    __cpuid_count(static_cast<unsigned>(regs[REG_RAX]), static_cast<unsigned>(regs[REG_RCX]), a, b, c, d);
    setCpuidFaulting(true);
    regs[REG_RAX] = a;
    regs[REG_RBX] = b;
    regs[REG_RCX] = c;
    regs[REG_RDX] = d;
    regs[REG_RIP] += 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sdl_startup_race PICTURE\n");
        return 2;
    }
    mainThread = pthread_self();
    dl_iterate_phdr(findSdlText, nullptr);
    if (sdlTextBegin == 0) {
        std::fprintf(stderr, "libSDL2 is not loaded\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    if (!setCpuidFaulting(true)) {
        std::printf("cpuid cannot be made to trap here: %s\n", std::strerror(errno));
        return 77;
    }

    // The game's order: the decoder first (main thread), then the pictures on workers.
    const std::shared_ptr<engine::ImageDecoder> decoder = sdl::createImageDecoder();
    bool decoded = false;
    std::string error;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        engine::Image image;
        decoded = decoder->decode(argv[1], image, error);
        workerDone = true;
    });
    // Until the worker is held inside SDL's cpuid, or has decoded without ever needing it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!workerHeld && !workerDone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const bool sse2 = SDL_HasSSE2() == SDL_TRUE;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, 44100, AUDIO_S16SYS, 2, 44100);
    const std::string streamError = stream ? "" : SDL_GetError();
    if (stream) SDL_FreeAudioStream(stream);
    mainDone = true;
    worker.join();
    setCpuidFaulting(false);

    int status = 0;
    std::printf("cpuid trapped %d times; a worker was %sheld inside SDL's\n", trapped.load(),
                workerHeld ? "" : "not ");
    if (trapped.load() == 0) {
        std::printf("no cpuid was trapped: the check proves nothing\n");
        status = 1;
    }
    if (!decoded) {
        std::printf("the worker could not decode '%s': %s\n", argv[1], error.c_str());
        status = 1;
    }
    std::printf("SSE2 seen by the main thread: %s\n", sse2 ? "yes" : "no");
    if (!sse2) status = 1;
    if (stream) {
        std::printf("mono to stereo audio stream: made\n");
    } else {
        std::printf("mono to stereo audio stream: cannot be made: %s\n", streamError.c_str());
        status = 1;
    }
    SDL_Quit();
    return status;
}
