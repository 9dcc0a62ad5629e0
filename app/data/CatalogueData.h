#pragma once
// The catalogue entries the data manager keeps for the more-games page and the
// cross promotion. They come only from the cloud database; the built-in
// configuration leaves both lists empty.

#include <cstdint>
#include <string>
#include <vector>

namespace AppDefine {

struct OtherGameData {
    std::string url_AOS;  // store links; entries without the Android one are dropped
    std::string url_iOS;
    std::string GameTitle;
    std::string ImgUrl_Icon;  // image paths in the storage bucket
    std::string ImgUrl_Inter;
    std::string ImgUrl_Main;
    std::string Texture_Icon;  // picture names
    std::string Texture_Inter;
    std::string Texture_Main;
};

struct CrossPromotionData {
    int32_t id = 0;
    std::string GameTitle;
    std::string Texture_Main;
    std::string Texture_Icon;
    std::string url_AOS;  // store links
    std::string url_iOS;
    std::string ImgUrl_Main;  // image paths in the storage bucket
    std::string ImgUrl_Icon;
    int32_t viewCount = 0;                       // views before moving on
    std::vector<std::string> targetCountry_AOS;  // lower-case country codes
    std::vector<std::string> targetLang_AOS;     // language codes
    std::vector<std::string> targetCountry_iOS;  // read and kept; the Android lists are used
    std::vector<std::string> targetLang_iOS;
};

}  // namespace AppDefine
