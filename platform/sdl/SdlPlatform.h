#pragma once
// The desktop backends behind the engine's seams (engine/Platform.h), built on SDL2 and its
// add-on libraries. Each factory works on its own, so the headless host can take the parts
// that need no display:
//
//   createImageDecoder()      SDL_image; no display needed. RGBA pixels and the opaque flag.
//   createFontBackend()       SDL_ttf text sizes; fonts cached per (file, pixel size); no display.
//   createOffscreenRenderer() the drawing backend on SDL's software renderer, into a surface of
//                             the size each frame asks for; saveScreenshot writes that surface
//                             as PNG. No display needed.
//   createAudioBackend()      SDL_mixer. Without a sound device it logs one line and stays
//                             silent; the game plays on.
//
// The window (renderer on the window, input, pacing) is host/desktop/WindowPlatform.cpp, built on
// SdlRenderer.h, SdlInput.h and SdlAudio.h of this folder.

#include <memory>
#include <string>
#include <string_view>

#include "engine/Platform.h"

namespace sdl {

std::shared_ptr<engine::ImageDecoder> createImageDecoder();
// Fills SDL's and SDL_image's lazily computed state (CPU features, blitter, codecs) once;
// createImageDecoder() calls it, so it runs on the main thread before any decoding worker.
void settleLibraryState();
// What the decoder does with a file's bytes, and the reading of the file before it (false
// with the system's reason).
bool decodeImageBytes(std::string_view bytes, engine::Image& out, std::string& error);
// The look at the bytes that comes before decoding them (structure, size limits), alone: on
// success `out` has the picture's size and no pixels.
bool checkImageBytes(std::string_view bytes, engine::Image& out, std::string& error);
bool readImageFile(const std::string& path, std::string& bytes, std::string& error);
std::shared_ptr<engine::FontBackend> createFontBackend();
std::shared_ptr<engine::RenderBackend> createOffscreenRenderer();
std::shared_ptr<engine::AudioBackend> createAudioBackend();

}  // namespace sdl
