// lumo-tool ads OUT_DIR: the ads between games rendered offscreen in both
// orientations on a fresh data folder, over a winning deal in play: the
// interstitial on the ad overlay (ads_interstitial_), the cross promotion
// (ads_promotion_) and the other-games page (ads_othergames_). The catalogue
// holds two made-up games whose pictures are drawn here.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/ui/Ctr_CrossPromotionUI.h"
#include "platform/ads/Mediation.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/window/AdOverlay.h"
#include "platform/window/HeadlessWindow.h"
#include "play/InGameMgr.h"
#include "tools/GameSceneShots.h"
#include "tools/OrientationShots.h"
#include "tools/ToolCommand.h"
#include "ui/ClassicScreens.h"
#include "ui/Ctr_GamePopupUi.h"

namespace lumo_tool {
namespace {

namespace Keys = AppDefine::PlayerPrefsKey;
using platform::ads::Mediation;

// Channels run from 0 to 1; Picture scales them by 255 and cuts the fraction, so values outside
// that range would not fit the byte they are cast to.
struct Rgb {
    float r, g, b;
};

// A diagonal gradient from `from` to `to` with a fan of three pale cards.
std::shared_ptr<platform::render::Texture> Picture(int width, int height, Rgb from, Rgb to) {
    // The cast comes first so that the whole product is computed in size_t. A 600 x 520 picture
    // takes 1,248,000 bytes.
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Card size follows the width alone: 96 x 134.4 pixels in a 600-wide picture, 19.2 x 26.88 in
    // a 120-wide one.
    const float cardW = width * 0.16f, cardH = cardW * 1.4f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mean of the two fractions is 0 in the first corner and nears 1 in the opposite
            // one; pixel (300, 260) of 600 x 520 gives 0.5, an even mix.
            const float t = std::clamp((x / float(width) + y / float(height)) / 2.0f, 0.0f, 1.0f);
            float r = from.r + (to.r - from.r) * t, g = from.g + (to.g - from.g) * t, b = from.b + (to.b - from.b) * t;
            // Centres lie three quarters of a card apart (228, 300 and 372 at width 600), so
            // neighbours overlap by a quarter. The highest index covering a pixel wins, because
            // each hit overwrites the colour before it.
            for (int card = -1; card <= 1; ++card) {
                const float cx = width * 0.5f + card * cardW * 0.75f, cy = height * 0.5f + std::abs(card) * cardH * 0.08f;
                if (std::abs(x - cx) < cardW / 2 && std::abs(y - cy) < cardH / 2) {
                    // The darker rim keeps overlapping cards apart. It is 3 pixels at any picture
                    // size, so it looks heavier on the small icons.
                    const bool rim = std::abs(x - cx) > cardW / 2 - 3 || std::abs(y - cy) > cardH / 2 - 3;
                    r = g = b = rim ? 0.35f : 0.97f;
                }
            }
            const size_t at = (static_cast<size_t>(y) * width + x) * 4;
            rgba[at] = static_cast<std::uint8_t>(r * 255);
            rgba[at + 1] = static_cast<std::uint8_t>(g * 255);
            rgba[at + 2] = static_cast<std::uint8_t>(b * 255);
            rgba[at + 3] = 255;
        }
    }
    return platform::render::Texture::Create(width, height, std::move(rgba));
}

// Two games in the catalogue, the first one promoted; their pictures under
// the names the catalogue's downloads use.
void FillCatalogue() {
    auto& sprites = platform::render::SpriteLibrary::Instance();
    AppDataMgr& data = AppDataMgr::Instance();
    struct Game {
        const char* title;
        const char* file;
        Rgb from, to;
    };
    const Game games[] = {{"Lumo Mahjong", "mahjong", {0.12f, 0.45f, 0.38f}, {0.55f, 0.80f, 0.45f}},
                          {"Lumo FreeCell", "freecell", {0.20f, 0.25f, 0.55f}, {0.55f, 0.45f, 0.80f}}};
    // Emptying both lists first means a repeated call leaves two entries in each, not four.
    data.Config_OtherGameList.clear();
    data.Config_CrossPromotionList.clear();
    int id = 1;
    for (const Game& game : games) {
        // The same string registers the texture and goes into both entries, so the two uses must
        // stay identical for a lookup by name to find the picture.
        const std::string main = AppDataMgr::CatalogueTextureName(std::string(game.file) + "_main.png");
        const std::string icon = AppDataMgr::CatalogueTextureName(std::string(game.file) + "_icon.png");
        sprites.AddTexture(main, Picture(600, 520, game.from, game.to));
        sprites.AddTexture(icon, Picture(120, 120, game.to, game.from));
        AppDefine::OtherGameData entry;
        entry.url_AOS = "https://play.example.com/store/apps/details?id=com.lumo." + std::string(game.file);
        entry.GameTitle = game.title;
        entry.Texture_Main = main;
        entry.Texture_Icon = icon;
        data.Config_OtherGameList.push_back(entry);
        AppDefine::CrossPromotionData promoted;
        promoted.id = id++;
        promoted.url_AOS = entry.url_AOS;
        promoted.GameTitle = game.title;
        promoted.Texture_Main = main;
        promoted.Texture_Icon = icon;
        promoted.viewCount = 1;
        data.Config_CrossPromotionList.push_back(promoted);
    }
}

std::filesystem::path Shot(const std::filesystem::path& outDir, const char* name, const char* suffix) {
    return ShotFile(outDir, std::string("ads_") + name, suffix);
}

// A step that cannot be reached returns false at once, while a failed save only clears ok, so the
// later shots are still attempted.
bool Shoot(const std::filesystem::path& outDir, const char* suffix, int width, int height) {
    ShotRun run(width, height);
    if (!run) return false;
    platform::HeadlessWindow& window = run.window();
    MarkSeen({Keys::Tutorial_Played, Keys::PREREGISTRATION});
    if (!LoadGameData(window)) return false;
    ClassicScreens screens;
    if (!OpenClassicGameScene(window, &screens)) return false;
    InGameMgr* game = InGameMgr::Instance();
    game->NewWinningDeal(1);
    if (!RunUntil(window, [&] { return game->NowGameState() == InGameMgr::GameState::PLAYING; })) return false;
    window.RunFrames(60);
    bool ok = true;

    // The interstitial, two seconds into its play.
    platform::AdOverlay::Install(window.engine());
    Mediation& ads = Mediation::Instance();
    Mediation::Config config;
    // With no latency, the single Update after the load is enough for the readiness check below.
    // The five-second length outlasts the 120 frames run before the capture, so the ad is still
    // playing then.
    config.latencySeconds = 0;
    config.lengthSeconds = 5;
    ads.SetConfig(config);
    ads.Initialise("lumo-tool");
    ads.LoadInterstitial("interstitial");
    ads.Update();
    if (!ads.IsInterstitialReady("interstitial")) return false;
    ads.ShowInterstitial("interstitial", "new_level");
    // Mediation is updated by hand before each frame, keeping the ad's progress in step with the
    // window.
    for (int i = 0; i < 120; ++i) {
        ads.Update();
        window.RunFrames(1);
    }
    // Saving stands left of the && so that it runs even when ok is already false.
    ok = window.SavePng(Shot(outDir, "interstitial", suffix)) && ok;
    // About three seconds of the ad remain, so it is cut short before the next popup opens.
    ads.Skip();
    ads.Update();
    window.RunFrames(5);

    // The cross promotion in its place.
    FillCatalogue();
    auto* promotion = game->UI_CrossPromotion ? game->UI_CrossPromotion->GetComponent<Ctr_CrossPromotionUI>() : nullptr;
    if (!promotion) return false;
    // front() needs a non-empty list, which FillCatalogue has just ensured; it yields the Mahjong
    // entry.
    promotion->ShowPopup(AppDataMgr::Instance().Config_CrossPromotionList.front(), {});
    window.RunFrames(30);
    ok = window.SavePng(Shot(outDir, "promotion", suffix)) && ok;
    promotion->ClosePopup();
    window.RunFrames(5);

    // The other-games page from the game menu.
    screens.gameMenu->gameObject().SetActive(true);
    window.RunFrames(20);
    screens.gameMenu->OnClickOtherGames();
    window.RunFrames(30);
    ok = window.SavePng(Shot(outDir, "othergames", suffix)) && ok;

    // Mediation is a shared instance, so its settings are dropped here before the next orientation
    // runs.
    Mediation::Reset();
    return ok;
}

}  // namespace

int RunAdsShot(Args args) {
    return ShootBothOrientations(args, "ads", Shoot, "the interstitial, the cross promotion and the other-games page in portrait and landscape");
}

}  // namespace lumo_tool
