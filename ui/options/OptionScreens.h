#pragma once
// Builds the options area into the game scene: the options panel, the
// statistics, language, best-score, how-to-play and scoring screens, each in
// a layout for both orientations, and wires the panel into the controller
// (`Ui_Option`), which the HUD's options button opens.

namespace platform {
class RectTransform;
}

class Ctr_OptGameScoreUi;
class Ctr_OptHowToPlayUi;
class Ctr_OptLanguageUi;
class Ctr_OptScoringUi;
class Ctr_OptStatisticsUi;
class Ctr_OptionUi;
class InGameMgr;

struct OptionScreens {
    Ctr_OptionUi* option = nullptr;
    Ctr_OptStatisticsUi* statistics = nullptr;
    Ctr_OptLanguageUi* language = nullptr;
    Ctr_OptGameScoreUi* scores = nullptr;
    Ctr_OptHowToPlayUi* howToPlay = nullptr;
    Ctr_OptScoringUi* scoring = nullptr;

    // The screens under the popup canvas, all hidden; sets `Ui_Option`.
    static OptionScreens Build(platform::RectTransform& popupCanvas, InGameMgr& controller);

    static Ctr_OptStatisticsUi& BuildStatistics(platform::RectTransform& canvas);
    static Ctr_OptLanguageUi& BuildLanguage(platform::RectTransform& canvas);
    static Ctr_OptGameScoreUi& BuildScores(platform::RectTransform& canvas);
    static Ctr_OptHowToPlayUi& BuildHowToPlay(platform::RectTransform& canvas);
    static Ctr_OptScoringUi& BuildScoring(platform::RectTransform& canvas);
    static Ctr_OptionUi& BuildOption(platform::RectTransform& canvas, const OptionScreens& screens);
};
