#pragma once
// PNG files of textures, through SDL_image; PNG and JPEG files read back.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::render {

class Texture;

// False (logged) when the file cannot be written.
bool SavePng(const Texture& texture, const std::filesystem::path& path);
// The picture of a PNG or JPEG file as a texture; null (logged) when the file
// is missing or is no picture.
std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& path);
// The same from the bytes of such a file (a download).
std::shared_ptr<Texture> LoadImageBytes(std::string_view bytes, std::string name = {});
// Width and height from the PNG or JPEG header at the start of `head`, read
// without decoding, so that a small file that would unpack into a huge picture
// can be refused first; nothing when the header is not one of these.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ImageHeaderSize(std::string_view head);

}  // namespace platform::render
