#pragma once
// PNG files of textures, through SDL_image; PNG and JPEG files read back.

#include <filesystem>
#include <memory>

namespace platform::render {

class Texture;

// False (logged) when the file cannot be written.
bool SavePng(const Texture& texture, const std::filesystem::path& path);
// The picture of a PNG or JPEG file as a texture; null (logged) when the file
// is missing or is no picture.
std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& path);

}  // namespace platform::render
