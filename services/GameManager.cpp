/*
 * Hands out card skins by player tier, counts theme notices still unopened, seeds the shared
 * random source and drives the reminder scheduler from the frame update. Instance() builds the
 * kept object with its two components, and Awake publishes the pointer that InstanceOrNull() and
 * AD() read without creating anything. The two CheckNewTheme methods share one template that
 * changes the owned list in the user data directly, and they save when it grew. IsNotiTheme() just
 * reads the counts those checks left behind, so run them first after a tier change.
 */
#include "services/GameManager.h"

#include <algorithm>
#include <chrono>

#include "app/data/AppDataMgr.h"
#include "app/util/LocalSettings.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/notify/NotificationScheduler.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "services/Ad.h"

namespace ZAV::Common {
namespace {

GameManager* g_instance = nullptr;

// The tier check shared by card fronts and card backs: grants the skins the
// tier has reached and answers the owned tier skins whose notice is unopened.
template <class Row, class IdOf, class Clicked>
int32_t GrantTierSkins(const std::vector<Row>& table, std::vector<int32_t>& owned, int tier, IdOf idOf,
                       Clicked clicked, bool& added) {
    int32_t count = 0;
    for (const Row& row : table) {
        // Rows with another unlock kind are left out of the count too, even when the player owns
        // them.
        if (row.UnlockType() != AppDefine::ECardUnlockType::Tier) continue;
        const int32_t id = idOf(row);
        const bool has = std::find(owned.begin(), owned.end(), id) != owned.end();
        // With tier 3 and rows unlocking at 2, 3 and 5, none owned, the first two ids are added
        // and the third is not. An owned skin is kept if the tier later falls below its value.
        if (tier >= row.UnlockValue && !has) {
            owned.push_back(id);
            added = true;
        }
        // The list is searched again because the push above may just have added the id; reusing
        // "has" would miss the notice of a skin granted in this same pass.
        if (std::find(owned.begin(), owned.end(), id) != owned.end() && clicked(id) == 0) ++count;
    }
    return count;
}

}  // namespace

GameManager& GameManager::Instance() {
    if (g_instance) return *g_instance;
    auto& object = platform::CreateGameObject("GameManager");
    platform::DontDestroyOnLoad(object);
    // The ads component goes on first, so Awake's GetComponent can find it on the same object.
    auto& ad = object.AddComponent<NetworkSystem::Ad>();
    auto& manager = object.AddComponent<GameManager>();  // Awake makes it the instance
    manager.m_ad = &ad;
    g_instance = &manager;
    return manager;
}

GameManager* GameManager::InstanceOrNull() { return g_instance; }

NetworkSystem::Ad* GameManager::AD() { return g_instance ? g_instance->m_ad : nullptr; }

GameManager::~GameManager() {
    // Awake lets a later manager take over the pointer, so an older one being destroyed must not
    // clear it.
    if (g_instance == this) g_instance = nullptr;
}

uint64_t GameManager::MakeRandomSeed() {
    // Nanoseconds of the wall clock: the time since start (a few hundred
    // distinct values at the first frames) would deal most runs the same draws.
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void GameManager::Awake() {
    g_instance = this;
    platform::DontDestroyOnLoad(gameObject());
    if (!m_ad) m_ad = GetComponent<NetworkSystem::Ad>();
    // A test configuration fixes the draws with "game.random_seed" (0: from the clock).
    const int64_t fixedSeed = platform::Settings::Instance().GetLong("game.random_seed", 0);
    // A negative setting wraps into the unsigned range, so -1 seeds with the largest 64-bit value.
    // The seed is kept in the field so that the run's draws can be repeated.
    randomSeed = fixedSeed != 0 ? static_cast<uint64_t>(fixedSeed) : MakeRandomSeed();
    platform::Random::Seed(randomSeed);
}

void GameManager::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

// Reminders that come due while the game runs are shown (logged) here.
void GameManager::Update() { platform::notify::NotificationScheduler::Instance().Tick(); }

bool GameManager::IsNotiTheme() const {
    return NotiCardFrontThemeCount + NotiCardBackThemeCount + NotiBGThemeCount > 0;
}

void GameManager::CheckNewThemeFrontNotice() {
    AppDataMgr& data = AppDataMgr::Instance();
    // Without rows the count is reset, or the dot from an earlier check would stay lit. The owned
    // list is left as it is and nothing is saved.
    if (data.TableDataList_CardFrontSkin.empty()) {
        NotiCardFrontThemeCount = 0;
        return;
    }
    bool added = false;
    // The owned list is passed by reference, so grants land in the user data at once; "added"
    // tells whether they still have to be saved.
    NotiCardFrontThemeCount = GrantTierSkins(
        data.TableDataList_CardFrontSkin, data.Data_User.List_CardFrontSkin, data.NowUserTier(),
        [](const AppDefine::Table_CardFrontSkinData& row) { return row.card_front_skin_id; },
        [](int id) { return LocalSettings::GetCardFrontThemeNotiClicked(id); }, added);
    if (added) data.SaveUserData();
}

void GameManager::CheckNewThemeBackNotice() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (data.TableDataList_CardBackSkin.empty()) {
        NotiCardBackThemeCount = 0;
        return;
    }
    bool added = false;
    // Same steps as for card fronts, with the back skins' own table, owned list and click records.
    NotiCardBackThemeCount = GrantTierSkins(
        data.TableDataList_CardBackSkin, data.Data_User.List_CardBackSkin, data.NowUserTier(),
        [](const AppDefine::Table_CardBackSkinData& row) { return row.card_back_skin_id; },
        [](int id) { return LocalSettings::GetCardBackThemeNotiClicked(id); }, added);
    if (added) data.SaveUserData();
}

void GameManager::CheckAlreadyGetCardFrontThemeAD() {
    AppDataMgr& data = AppDataMgr::Instance();
    const auto& table = data.TableDataList_CardFrontSkin;
    for (int32_t id : data.Data_User.List_CardFrontSkin) {
        const auto row = std::find_if(table.begin(), table.end(), [id](const AppDefine::Table_CardFrontSkinData& r) {
            return r.card_front_skin_id == id;
        });
        // An owned id may have no row in the table; it has no unlock value to copy, so it is
        // passed over.
        if (row == table.end()) continue;
        if (row->UnlockType() == AppDefine::ECardUnlockType::WatchAD)
            LocalSettings::SetCardFrontThemeCount(id, row->UnlockValue);
    }
}

}  // namespace ZAV::Common
