// The floor of start-up: what any SDL program that shows the main menu's pictures and must call
// the Java activity before its first frame does, linked with SDL2 and SDL2_image only (libjvm is
// loaded at run time, as the game loads it). bench_Startup times it against the game, whole
// process against whole process, to the first frame.
//
//   bench_StartupFloor headless JAR ASSET_DIR PICTURE...
//       the Java VM created with the game's options on a thread of its own, beside SDL_image's
//       codecs and the pictures decoded to RGBA on the main thread; then the activity class
//       loaded from JAR and one static ()V method of it called
//   bench_StartupFloor window W H JAR ASSET_DIR PICTURE...
//       the same, with SDL's video, events and controllers (as the game starts them), a W x H
//       window and its renderer, the pictures made textures and one frame drawn and shown
//
// Prints "first frame" on standard output (flushed) when the frame is done, then leaves at once.
// With --quit first, it then quits as a program that cleans up after itself does (bench_Quit's
// floor): in a window when the window is closed or on Esc then Return, headless straight
// away; the textures, renderer and window destroyed, SDL shut down, the Java VM destroyed, and
// main returns. Exit status 0 when every picture decoded and the Java call was made.

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/java/JavaVmOptions.h"

namespace {

SDL_Surface* decode(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

// The VM as the game creates it, with the game's own options.
JNIEnv* createVm(const std::string& jar) {
    const char* libjvm = std::getenv("PELAGOR_LIBJVM");
    void* library = dlopen(libjvm && *libjvm ? libjvm : PELAGOR_LIBJVM_PATH, RTLD_NOW | RTLD_GLOBAL);
    if (!library) return nullptr;
    using Create = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(dlsym(library, "JNI_CreateJavaVM"));
    if (!create) return nullptr;
    std::string classpath = "-Djava.class.path=" + jar;
    std::vector<JavaVMOption> options;
    options.push_back({classpath.data(), nullptr});
    for (const char* option : host::kJavaVmOptions) options.push_back({const_cast<char*>(option), nullptr});
    JavaVMInitArgs init{};
    init.version = JNI_VERSION_1_6;
    init.nOptions = static_cast<jint>(options.size());
    init.options = options.data();
    init.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &init) != JNI_OK) return nullptr;
    return env;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quit = argc > 1 && std::strcmp(argv[1], "--quit") == 0;
    const int mode = quit ? 2 : 1;
    if (argc < mode + 3) {
        std::fprintf(stderr, "usage: %s [--quit] headless JAR ASSET_DIR PICTURE... | [--quit] window W H JAR ASSET_DIR PICTURE...\n",
                     argv[0]);
        return 2;
    }
    const bool window = std::strcmp(argv[mode], "window") == 0;
    int next = mode + 1;
    int w = 0, h = 0;
    if (window) {
        if (argc < mode + 5) return 2;
        w = std::atoi(argv[mode + 1]);
        h = std::atoi(argv[mode + 2]);
        next = mode + 3;
    }
    const std::string jar = argv[next++];
    const std::string assets = argv[next++];

    // The VM, on its own thread (it is the longest part); it is used from the main thread, as the
    // game uses it, so that thread attaches before the call.
    JNIEnv* vmEnv = nullptr;
    JavaVM* vm = nullptr;
    std::thread java([&] {
        vmEnv = createVm(jar);
        if (vmEnv) vmEnv->GetJavaVM(&vm);
        // A thread that ends attached would keep DestroyJavaVM waiting for it.
        if (vm) vm->DetachCurrentThread();
    });

    SDL_Window* win = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (window) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) return 1;
        win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_ALLOW_HIGHDPI);
        if (win) renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    std::vector<SDL_Texture*> textures;
    int status = 0;
    for (int i = next; i < argc; ++i) {
        SDL_Surface* picture = decode(assets + "/" + argv[i]);
        if (!picture) {
            status = 1;
            continue;
        }
        if (renderer) textures.push_back(SDL_CreateTextureFromSurface(renderer, picture));
        SDL_FreeSurface(picture);
    }

    java.join();
    JNIEnv* env = nullptr;
    if (!vm || vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return 1;
    jclass activity = env->FindClass("com/quorvane/pelagor/AppActivity");
    jmethodID method = activity ? env->GetStaticMethodID(activity, "BannerShow_Footer", "()V") : nullptr;
    if (!method) return 1;
    env->CallStaticVoidMethod(activity, method);
    if (env->ExceptionCheck()) return 1;

    if (renderer) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (SDL_Texture* t : textures) SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    std::fputs("first frame\n", stdout);
    std::fflush(stdout);
    // What the game does after its first frame is no part of the start-up floor.
    if (!quit) std::_Exit(status);

    bool asked = false;  // Esc asks, Return then confirms
    for (SDL_Event e; window && SDL_WaitEvent(&e);) {
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) break;
        if (e.type != SDL_KEYDOWN) continue;
        if (e.key.keysym.sym == SDLK_ESCAPE) asked = true;
        if (asked && e.key.keysym.sym == SDLK_RETURN) break;
    }
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (win) SDL_DestroyWindow(win);
    IMG_Quit();
    SDL_Quit();
    vm->DestroyJavaVM();
    return status;
}
