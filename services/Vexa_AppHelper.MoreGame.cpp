// The facade's own more-games popup: a list of banners from the more-games
// service, kept on the device per entry (pixels in a binary file, the entry's
// update date in a preference), one shown at random with a close button.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppUtil.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/device/UrlOpener.h"
#include "platform/net/HttpClient.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/Vexa_AppHelper.h"

namespace {

using Json = nlohmann::json;
using platform::render::Texture;

// Fetches a banner list, gets a picture for each entry from the device or the network, and shows
// one at random. Init_MoreGame builds the hidden popup and sends the request; OnMoreGameList
// stores the entries and starts the LoadImage_MoreGame task, which adds a sprite to
// List_ImageMoreGame for each picture it obtains. ShowPopup_MoreGame picks from that list, and
// ClickOpen_MoreGame goes back to the entry through the sprite's idx_info, a position in
// List_MoreGame. Showing does nothing until Init_MoreGame has run and at least one picture is
// ready.
constexpr std::size_t kMaxBannerBytes = 4u << 20;  // one banner download
// Checked against the image header before decoding, so a small file that declares a huge picture
// is never unpacked; at the limit, 4096 x 4096 x 4 bytes is 64 MiB.
constexpr std::uint32_t kMaxBannerSide = 4096;     // pixels per side once decoded
// The text form of an entry's update date in its preference, read back by TryParse.
constexpr const char* kUpdateDateFormat = "yyyy-MM-dd HH:mm:ss.fffffff";

// Accepts a JSON integer or a string holding one; a missing key, a fraction or any other type
// gives 0.
int32_t IntegerOf(const Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end()) return 0;
    if (it->is_number_integer()) return static_cast<int32_t>(it->get<int64_t>());
    if (!it->is_string()) return 0;
    const std::string text = it->get<std::string>();
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        // stoll stops at the first character that is no digit, so the used length must cover the
        // whole text: "12" gives 12, while "12px" uses 2 of 4 characters and gives 0.
        return used == text.size() ? static_cast<int32_t>(value) : 0;
    } catch (const std::exception&) {
        // stoll throws when the text has no leading number or the number overflows long long; both
        // count as 0.
        return 0;
    }
}

// A value of another type, such as a number, reads as empty text rather than throwing.
std::string TextOf(const Json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// An entry that is no object still yields a default record, so positions in List_MoreGame match
// those in the service's list.
Vexa_AppHelper::MoreGameData Vexa_AppHelper::MoreGameData::FromJson(const nlohmann::json& entry) {
    MoreGameData data;
    if (!entry.is_object()) return data;
    data.app_id = IntegerOf(entry, "app_id");
    data.material_id = IntegerOf(entry, "material_id");
    data.material_type = TextOf(entry, "material_type");
    data.material_category = TextOf(entry, "material_category");
    data.material_link = TextOf(entry, "material_link");
    data.link_url_aos = TextOf(entry, "link_url_aos");
    data.link_url_ios = TextOf(entry, "link_url_ios");
    data.thumbnail_url = TextOf(entry, "thumbnail_url");
    // A missing or unreadable date leaves update_date at its default instead of rejecting the
    // entry.
    if (auto when = platform::DateTime::TryParse(TextOf(entry, "update_date"))) data.update_date = *when;
    data.json = entry;
    return data;
}

int Vexa_AppHelper::PixelSize(TexFormat format) {
    switch (format) {
        case TexFormat::ARGB32:
        case TexFormat::RGBA32: return 4;
    }
    // Reached when the enum holds a value outside its named formats, as a stored record could;
    // FromSaveInfo takes 0 as a refusal.
    return 0;
}

// Reorders each pixel from RGBA to ARGB for storage: 10, 20, 30, 255 becomes 255, 10, 20, 30.
// FromSaveInfo reverses this.
Vexa_AppHelper::ImageSaveInfo Vexa_AppHelper::ToSaveInfo(const Texture& texture) {
    ImageSaveInfo info;
    info.texFormat = TexFormat::ARGB32;
    info.texWidth = texture.width();
    info.texHeight = texture.height();
    const auto& rgba = texture.pixels();
    info.saveImg.resize(rgba.size());
    // Testing i + 3 keeps the four reads inside the buffer even if its length were no multiple of
    // 4.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        info.saveImg[i] = rgba[i + 3];
        info.saveImg[i + 1] = rgba[i];
        info.saveImg[i + 2] = rgba[i + 1];
        info.saveImg[i + 3] = rgba[i + 2];
    }
    return info;
}

// Rebuilds a texture from a stored record, or returns null when format, sides or byte count do not
// fit together; the loader then treats the record as damaged.
std::shared_ptr<Texture> Vexa_AppHelper::FromSaveInfo(const ImageSaveInfo& info, std::string name) {
    const int pixel = PixelSize(info.texFormat);
    if (pixel == 0 || info.texWidth <= 0 || info.texHeight <= 0 ||
        static_cast<std::uint32_t>(info.texWidth) > kMaxBannerSide ||
        static_cast<std::uint32_t>(info.texHeight) > kMaxBannerSide)
        return nullptr;
    // Each factor is widened before multiplying, so the product is not computed in int; a 680 x
    // 400 picture must have 1,088,000 bytes.
    const std::size_t expected = static_cast<std::size_t>(info.texWidth) * static_cast<std::size_t>(info.texHeight) *
                                 static_cast<std::size_t>(pixel);
    if (info.saveImg.size() != expected) return nullptr;
    std::vector<std::uint8_t> rgba(expected);
    for (std::size_t i = 0; i < expected; i += 4) {
        if (info.texFormat == TexFormat::ARGB32) {
            rgba[i] = info.saveImg[i + 1];
            rgba[i + 1] = info.saveImg[i + 2];
            rgba[i + 2] = info.saveImg[i + 3];
            rgba[i + 3] = info.saveImg[i];
        } else {
            std::copy_n(info.saveImg.begin() + static_cast<std::ptrdiff_t>(i), 4,
                        rgba.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return Texture::Create(info.texWidth, info.texHeight, std::move(rgba), std::move(name));
}

// Returns an empty string when no service is configured, which the caller takes as "send nothing".
// The id and locale are escaped so that reserved characters in them cannot split the query.
std::string Vexa_AppHelper::MoreGameRequestUrl() const {
    const std::string service = Settings ? Settings->Url_MoreGame : std::string();
    if (service.empty()) return {};
    return platform::Format("{0}?{1}", service,
                            platform::Format("app_id={0}&locale={1}&adset_type=MC", EscapeURL(PP_AppID),
                                             EscapeURL(PP_Locale)));
}

void Vexa_AppHelper::BuildMoreGamePopup() {
    platform::RectTransform& root = platform::CreateUiObject(kMoreGameTemplate, &transform());
    // Anchors at opposite corners with a zero size delta stretch the root over its whole parent,
    // whatever the parent's size.
    root.SetAnchors({0, 0}, {1, 1});
    root.SetSizeDelta({0, 0});
    auto& shade = root.gameObject().AddComponent<platform::Image>();
    shade.SetColor({0, 0, 0, 0.6f});  // blocks the screen below while the banner is up

    platform::RectTransform& banner = platform::CreateUiObject("img_MoreGame", &root);
    banner.SetSizeDelta({680, 400});
    img_popupMoreGame = &banner.gameObject().AddComponent<platform::Image>();
    Layout_imgMoreGame = &banner.gameObject().AddComponent<platform::LayoutElement>();
    banner.gameObject().AddComponent<platform::Button>().onClick.AddListener([this] { ClickOpen_MoreGame(); });

    platform::RectTransform& close = platform::CreateUiObject("btn_close", &root);
    close.SetAnchors({1, 1}, {1, 1});
    close.SetAnchoredPosition({-70, -70});
    close.SetSizeDelta({96, 96});
    close.gameObject().AddComponent<platform::Image>().SetColor({0.15f, 0.15f, 0.15f, 0.9f});
    close.gameObject().AddComponent<platform::Button>().onClick.AddListener([this] { Close_MoreGame(); });
    platform::RectTransform& cross = platform::CreateUiObject("Label", &close);
    cross.SetAnchors({0, 0}, {1, 1});
    cross.SetSizeDelta({0, 0});
    auto& label = cross.gameObject().AddComponent<platform::Text>();
    label.SetText("X");
    label.fontSize = 48;
    label.alignment = platform::TextAnchor::MiddleCenter;
    // The label covers the whole close button, so it must let touches through to the button
    // beneath.
    label.raycastTarget = false;

    Trans_PopupMoreGame = &root;
    // Built hidden; ShowPopup_MoreGame activates it once there is a picture to show.
    root.gameObject().SetActive(false);
}

// Builds the popup on the first call only; each call empties the entry list and requests it anew.
void Vexa_AppHelper::Init_MoreGame(float width) {
    width_moreGame = width;
    if (!Trans_PopupMoreGame) {
        BuildMoreGamePopup();
        // The template is already 680 wide, so only another width needs setting. The height waits
        // for ShowPopup_MoreGame, which knows the picture's proportions.
        if (width_moreGame != 680.0f) {
            auto& banner = static_cast<platform::RectTransform&>(img_popupMoreGame->transform());
            banner.SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Horizontal, width_moreGame);
        }
    }
    List_MoreGame.clear();
    RequestMoreGameList();
}

void Vexa_AppHelper::RequestMoreGameList() {
    const std::string url = MoreGameRequestUrl();
    if (url.empty()) {
        LUMO_LOG_ERROR("Init_MoreGame: no more-games service is set (vexa.Url_MoreGame)");
        return;
    }
    // The reply may arrive after the facade is gone; the weak pointer lets the callback find that
    // out before it touches this.
    std::weak_ptr<bool> alive = m_alive;
    m_web->NetRequestUrl(url, std::nullopt, std::nullopt, [this, alive](bool success, const nlohmann::json& value) {
        if (alive.expired()) return;
        OnMoreGameList(success, value);
    });
}

void Vexa_AppHelper::OnMoreGameList(bool success, const nlohmann::json& value) {
    if (!success) {
        // The queue has dropped the failed request; only this request is sent
        // again, so other callers' waiting requests are neither repeated nor lost.
        if (Cnt_RetryMoreGameRequest < MaxCount_RetryMoreGameRequest) {
            Invoke("Retry_MoreGameRequest", [this] { Retry_MoreGameRequest(); }, delay_retryMoreGameRequest);
        } else {
            LUMO_LOG_ERROR(platform::Format("more-games list: gave up after {0} retries", Cnt_RetryMoreGameRequest));
        }
        return;
    }
    // A successful reply of the wrong shape, or with an empty list, ends here without a retry;
    // only failed requests are repeated.
    if (!value.is_object()) return;
    auto list = value.find("content_list");
    if (list == value.end() || !list->is_array() || list->empty()) return;
    for (const Json& entry : *list) List_MoreGame.push_back(MoreGameData::FromJson(entry));
    // The flag keeps a second loader from running beside one that is still waiting for a download.
    if (!m_moreGameLoading) StartTask(LoadImage_MoreGame());
}

// The count rises before sending. With a maximum of 3, failures seen at counts 0, 1 and 2 each
// schedule a retry and the one at 3 gives up, making four requests in all.
void Vexa_AppHelper::Retry_MoreGameRequest() {
    ++Cnt_RetryMoreGameRequest;
    RequestMoreGameList();
}

// Handles entries one after another: a kept picture with a matching date is used, otherwise the
// banner is downloaded and stored. A failed entry is logged and skipped without stopping the rest.
platform::Task Vexa_AppHelper::LoadImage_MoreGame() {
    m_moreGameLoading = true;
    co_await platform::NextFrame();
    if (!m_moreGameHttp) {
        platform::net::HttpClient::Options options;
        // Plain http is refused except to this device itself, and a body is limited to
        // kMaxBannerBytes.
        options.httpsOnly = true;
        options.allowLoopbackHttp = true;
        options.maxBodyBytes = kMaxBannerBytes;
        m_moreGameHttp = std::make_unique<platform::net::HttpClient>(options);
    }
    for (std::size_t i = 0; i < List_MoreGame.size(); ++i) {
        // Copied, not referenced: the list can be cleared or grow while this task is suspended,
        // which would leave a reference dangling.
        const MoreGameData entry = List_MoreGame[i];
        // One key names both the binary file and the date preference, so the two halves of a kept
        // banner are found and deleted together.
        const std::string key = MoreGameCacheKey(entry.app_id);
        std::shared_ptr<Texture> picture;

        const std::string saved = platform::Preferences::GetString(key);
        if (!saved.empty() && AppUtil::ExistBinaryFile(key)) {
            const auto when = platform::DateTime::TryParse(saved);
            // Any difference in date, older or newer, makes the kept picture stale and leads to a
            // download.
            if (when && *when == entry.update_date) {
                if (auto info = AppUtil::LoadBinaryData<ImageSaveInfo>(key)) picture = FromSaveInfo(*info, key);
                if (!picture) {
                    // A record whose bytes do not match its size is dropped and fetched again.
                    LUMO_LOG_ERROR("more-games banner " + key + ": the kept picture is damaged, fetched again");
                    AppUtil::DeleteBinaryFile(key);
                    platform::Preferences::DeleteKey(key);
                }
            }
        }

        if (!picture) {
            // Shared with the callback, so an answer that arrives after this task has stopped
            // waiting still has somewhere valid to be written.
            auto reply = std::make_shared<std::optional<platform::net::HttpResponse>>();
            platform::net::HttpRequest request = platform::net::HttpRequest::Get(entry.material_link);
            request.timeoutSeconds = kMoreGameImageTimeOut;
            const auto id = m_moreGameHttp->Send(std::move(request),
                                                 [reply](const platform::net::HttpResponse& r) { *reply = r; });
            float waited = 0;
            while (!reply->has_value() && waited < kMoreGameImageTimeOut) {
                co_await platform::NextFrame();
                // Unscaled time lets the timeout run out even while the game's time scale is zero.
                waited += platform::Time::unscaledDeltaTime();
            }
            if (!reply->has_value()) m_moreGameHttp->Abort(id);
            if (reply->has_value() && (*reply)->ok()) {
                const std::string& body = (*reply)->body;
                // Reads the dimensions from the header alone, so an oversized picture is refused
                // before its pixels are decoded.
                const auto size = platform::render::ImageHeaderSize(body);
                if (size && size->first > 0 && size->second > 0 && size->first <= kMaxBannerSide &&
                    size->second <= kMaxBannerSide)
                    picture = platform::render::LoadImageBytes(body, key);
            }
            if (picture) {
                // The date is written only after the file is stored. In the other order, a failed
                // save could leave a new date vouching for an old picture.
                if (AppUtil::SaveBinaryFile(ToSaveInfo(*picture), key)) {
                    platform::Preferences::SetString(key, entry.update_date.ToString(kUpdateDateFormat));
                    platform::Preferences::Save();
                }
            } else {
                LUMO_LOG_ERROR(platform::Format("Net Img Load Err : {0}", entry.material_link));
            }
        }

        if (picture) {
            auto sprite = std::make_shared<platform::render::Sprite>();
            sprite->name = key;
            // The size must be read before the texture is moved into the sprite below.
            sprite->rect = {0, 0, picture->width(), picture->height()};
            sprite->pivot = {0.5f, 0.5f};
            sprite->texture = std::move(picture);
            // Entries without a picture are skipped, so the two lists can differ in position: if
            // entry 0 fails and entry 1 loads, sprite 0 carries idx_info 1.
            List_ImageMoreGame.push_back({std::move(sprite), static_cast<int>(i)});
        }
    }
    m_moreGameLoading = false;
}

void Vexa_AppHelper::ShowPopup_MoreGame() {
    if (!Trans_PopupMoreGame || List_ImageMoreGame.empty()) return;
    // The result is used directly as an index, so this relies on the upper bound being exclusive.
    const int pick = platform::Random::Range(0, static_cast<int>(List_ImageMoreGame.size()));
    nowIndex_showMoreGame = pick;
    const auto& sprite = List_ImageMoreGame[static_cast<std::size_t>(pick)].sprite;
    img_popupMoreGame->SetSprite(sprite);
    // Keeps the picture's proportions at the fixed width: a 1024 x 512 picture at width 680 gets
    // height 340. Pictures of zero width never enter the list.
    const float height = width_moreGame / static_cast<float>(sprite->rect.width) * static_cast<float>(sprite->rect.height);
    Layout_imgMoreGame->minHeight = height;
    auto& banner = static_cast<platform::RectTransform&>(img_popupMoreGame->transform());
    banner.SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Vertical, height);
    if (auto* canvas = platform::FindObjectOfType<platform::Canvas>()) {
        // Moved under the scene's canvas and made its last child, so it draws above its siblings.
        // Without a canvas it keeps its present parent.
        Trans_PopupMoreGame->SetParent(&canvas->transform(), false);
        Trans_PopupMoreGame->SetAsLastSibling();
    }
    Trans_PopupMoreGame->gameObject().SetActive(true);
}

void Vexa_AppHelper::ClickOpen_MoreGame() {
    // Guards against a click before any banner has been picked, and against an index past the end
    // of the list.
    if (nowIndex_showMoreGame < 0 || nowIndex_showMoreGame >= static_cast<int>(List_ImageMoreGame.size())) return;
    const int entry = List_ImageMoreGame[static_cast<std::size_t>(nowIndex_showMoreGame)].idx_info;
    if (entry < 0 || entry >= static_cast<int>(List_MoreGame.size())) return;
    const MoreGameData& data = List_MoreGame[static_cast<std::size_t>(entry)];
    // Anything but "iOS", including missing settings, takes the Android link.
    const std::string& link = Settings && Settings->RunPlatform == "iOS" ? data.link_url_ios : data.link_url_aos;
    platform::device::UrlOpener::Instance().Open(link);
}

void Vexa_AppHelper::Close_MoreGame() {
    if (!Trans_PopupMoreGame) return;
    Trans_PopupMoreGame->gameObject().SetActive(false);
    // Goes back under the facade, so the hidden popup no longer hangs from the scene's canvas.
    Trans_PopupMoreGame->SetParent(&transform(), false);
}

// Becomes true with the first finished banner, while later ones may still be loading.
bool Vexa_AppHelper::isLoadedMoreGame() const { return Trans_PopupMoreGame && !List_ImageMoreGame.empty(); }

bool Vexa_AppHelper::isShowMoreGame() const {
    return Trans_PopupMoreGame && Trans_PopupMoreGame->gameObject().activeSelf();
}
