#include "Texture.h"

#include <utility>

namespace engine {
namespace {
std::uint64_t g_nextTextureId = 1;
}  // namespace

Texture::Texture(std::string name, Image image) : name_(std::move(name)), image_(std::move(image)), id_(g_nextTextureId++) {}

Texture::~Texture() { renderBackend().textureReleased(*this); }

}  // namespace engine
