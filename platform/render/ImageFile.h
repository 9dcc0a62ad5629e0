#pragma once
// PNG files of textures, through SDL_image.

#include <filesystem>

namespace platform::render {

class Texture;

// False (logged) when the file cannot be written.
bool SavePng(const Texture& texture, const std::filesystem::path& path);

}  // namespace platform::render
