#pragma once
// The title scene's controller: shows the title panel of the screen's
// orientation, the version and a six-step progress bar with the localised
// step text, and runs the start-up task: language, the services facade, the
// services' SDKs and ad counters, the configuration, terms and privacy
// consent, data tables and saves, the games-service sign-in, registration and
// login properties, the cloud copy of the progress, then the game scene.

#include <string>
#include <vector>

#include "platform/input/Screen.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace platform {
class GameObject;
class Slider;
class Text;
}  // namespace platform

class TitleMgr : public platform::Component {
public:
    static constexpr int kProgressSteps = 6;
    static constexpr float kSignInWaitSeconds = 2.0f;
    static constexpr const char* kGameSceneName = "InGameScene";
    // The step texts, in the order they show.
    static constexpr const char* kStepTerms[] = {"KEY_CODE_INIT_HELPER", "KEY_CODE_LOAD_SDK",
                                                 "KEY_CODE_CHECK_POLICY", "KEY_CODE_INIT_GAME_DATA",
                                                 "KEY_CODE_INIT_PLUGIN", "KEY_CODE_LOAD_GAME_DATA"};

    TitleMgr() = default;

    // The app's version text ("1.0.0").
    static std::string AppVersion();

    void SetOrientationView();
    void SetProgressSlider(float _val);
    void SetProgressText(const std::string& _txt);

    // ---- scene-wired ----
    platform::ScreenOrientation curOrientation = platform::ScreenOrientation::Portrait;
    platform::GameObject* Obj_PanTitle = nullptr;
    platform::GameObject* Obj_PanTitleLandscape = nullptr;
    platform::GameObject* Obj_CtrTermUi = nullptr;
    std::vector<platform::Slider*> List_SliderProgress;
    std::vector<platform::Text*> List_lblProgress;
    std::vector<platform::Text*> List_lblVersion;

    // ---- the start-up task's state, for the screens and tests ----
    float progressStepsDone() const { return m_progress; }
    // The term of the step text shown last ("" before the first).
    const std::string& progressTerm() const { return m_progressTerm; }
    bool isLoading() const { return m_loadTask.IsRunning(); }

protected:
    void Start() override;
    void Update() override;

private:
    platform::Task LoadGame();
    platform::Task SignInCheck();
    void ApplyLanguage();
    void StoreRegistrationAndLogin();
    void AdvanceProgress();
    void ShowStep(const char* term);

    platform::TaskHandle m_loadTask;
    float m_progress = 0;          // steps done
    bool m_helperCalledBack = false;
    bool m_signInCheckOver = false;
    float m_signInSecondsLeft = kSignInWaitSeconds;
    std::string m_progressTerm;
};
