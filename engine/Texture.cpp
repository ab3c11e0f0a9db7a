#include "Texture.h"

#include <utility>

namespace engine {
namespace {
std::uint64_t g_nextTextureId = 1;
}  // namespace

Texture::Texture(std::string name, Image image, bool placeholder)
    : name_(std::move(name)), image_(std::move(image)), id_(g_nextTextureId++), placeholder_(placeholder) {}

Texture::~Texture() { renderBackend().textureReleased(*this); }

}  // namespace engine
