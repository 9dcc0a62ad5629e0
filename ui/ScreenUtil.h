#pragma once
// Small steps every classic screen repeats over its widget lists: show or
// hide each object of a list, write one text into each text, set one
// parameter on each localised text. Null entries are skipped.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/l10n/Localization.h"
#include "platform/scene/Task.h"

namespace platform {
class GameObject;
class Image;
class LocalizedText;
class Text;
}  // namespace platform

class InGameMgr;
namespace AppDefine {
struct GamePlayingData;
struct Table_TierLevelData;
enum class GameMode : int32_t;
}

namespace screens {

void SetActive(platform::GameObject* object, bool active);
void SetActiveAll(const std::vector<platform::GameObject*>& list, bool active);
void SetTextAll(const std::vector<platform::Text*>& list, const std::string& text);
void SetParameterAll(const std::vector<platform::LocalizedText*>& list, const std::string& name,
                     const std::string& value);
void SetParametersAll(const std::vector<platform::LocalizedText*>& list, const platform::TranslationParams& params);
// The object exists and is active in the hierarchy.
bool IsOpen(const platform::GameObject* object);

// The game snapshot, null before the data manager has loaded it, and its
// mode (None without a snapshot).
AppDefine::GamePlayingData* Snapshot();
AppDefine::GameMode SnapshotMode();

// A menu screen is not for the tutorial while it is dealt or played (the
// screen closes and a message says so), nor for a board being cleared (it
// closes silently). True when it closed.
bool CloseDuringTutorialOrClear(platform::GameObject& screen);

// Takes the stored winning-deal number, stores the next one and starts the taken one.
void StartNextWinningDeal();

// A tier row's icon and name.
void ShowTierRow(const AppDefine::Table_TierLevelData& row, platform::Image* icon, platform::Text* name);

// The banner area of a screen: hidden when no banner is loaded or the device
// is offline (answers true then, and the banner is never asked for);
// otherwise its backdrop shows, the banner's ad key is stamped with the game
// clock and the banner is shown under `logType`.
bool CheckBannerAdShow(platform::GameObject* bannerBackdrop, const std::string& logType);
// A task: checks at once and then once per frame; as soon as the target is
// gone or inactive it calls OnFinished (if any) once and ends.
platform::Task WaitForDeactivate(platform::GameObject* goTarget, std::function<void()> OnFinished);

// Shows or hides the banner when the data manager exists.
void ShowBanner(bool view, const std::string& logType);

}  // namespace screens
