// The floor of start-up: what any SDL program that shows the first screen's pictures must do,
// single-threaded, linked with SDL2 and SDL2_image only. bench_Startup times it against the
// game, whole process against whole process.
//
//   bench_StartupFloor headless ASSET_DIR PICTURE...   SDL_image's codecs, then each picture
//                                                      decoded to RGBA as the game's decoder does
//   bench_StartupFloor window W H ASSET_DIR PICTURE... SDL's video, events and controllers (as
//                                                      the game starts them), a W x H window and
//                                                      its renderer, the pictures decoded and
//                                                      made textures, one frame drawn and shown
//
// Exit status 0 when every picture decoded.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Surface* decode(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s headless ASSET_DIR PICTURE... | window W H ASSET_DIR PICTURE...\n", argv[0]);
        return 2;
    }
    const bool window = std::strcmp(argv[1], "window") == 0;
    int next = 2;
    int w = 0, h = 0;
    if (window) {
        if (argc < 5) return 2;
        w = std::atoi(argv[2]);
        h = std::atoi(argv[3]);
        next = 4;
    }
    const std::string assets = argv[next++];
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
    if (renderer) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (SDL_Texture* t : textures) SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    return status;
}
