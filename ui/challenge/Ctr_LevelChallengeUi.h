#pragma once
// The level-challenge screen: one chapter page at a time with a button per
// level, arrows to the neighbouring chapters (sliding the page), a chapter
// list, and a button that returns to the chapter of the level to play next
// (on the side where that chapter lies). Past the last chapter lies a
// coming-soon page of locked placeholders. A chosen level starts at once and
// the screen closes; the game menu and the result screen open it.

#include <functional>
#include <string>
#include <vector>

#include "app/ui/IPopupInterface.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class GameObject;
class Image;
class LocalizedText;
class RectTransform;
class ScrollRect;
class Text;
class Transform;
}  // namespace platform
namespace AppDefine {
struct Table_LevelData;
}

class Ctr_LevelChallengeItem;
class Ctr_LevelChallengeItemChapter;

class Ctr_LevelChallengeUi : public platform::Component, public IPopupInterface {
public:
    static constexpr int kComingSoonButtons = 20;
    static constexpr float kPageFade = 0.1f;      // seconds of the page's fade and slide
    static constexpr float kPageRefresh = 0.12f;  // the page is rebuilt this long after it starts leaving
    static constexpr const char* kRefreshLeftTimer = "RefreshLeftChapter_Invoke";
    static constexpr const char* kRefreshRightTimer = "RefreshRightChapter_Invoke";

    // The templates make a new button or list entry under the given parent.
    std::function<Ctr_LevelChallengeItem&(platform::Transform& parent)> PRF_Item;
    platform::Transform* Pool_Item = nullptr;
    platform::Transform* TR_ItemRoot = nullptr;
    platform::RectTransform* RTR_PanStage = nullptr;
    platform::CanvasGroup* CVG_PanStage = nullptr;
    std::function<Ctr_LevelChallengeItemChapter&(platform::Transform& parent)> PRF_ItemChapter;
    platform::ScrollRect* Scroll_Chapter = nullptr;
    std::vector<platform::GameObject*> List_ObjPanChapter;
    std::vector<platform::GameObject*> List_ObjChapterLeft;
    std::vector<platform::GameObject*> List_ObjChapterRight;
    std::vector<platform::LocalizedText*> List_LPZChapterName;
    std::vector<platform::LocalizedText*> List_LPZLevel;
    std::vector<platform::Image*> List_rImgTier;
    platform::GameObject* Obj_BtnMoveLeft = nullptr;
    platform::GameObject* Obj_BtnMoveRight = nullptr;
    platform::Image* Img_BtnMoveLeft = nullptr;
    platform::Image* Img_BtnMoveRight = nullptr;
    platform::Text* Txt_BtnMoveLeft = nullptr;
    platform::Text* Txt_BtnMoveRight = nullptr;
    platform::GameObject* Obj_TxtComingSoon = nullptr;
    platform::GameObject* Obj_Cheat_ChapterClearBtn = nullptr;
    int NowViewChapterIndex = 0;
    int UserLastChaperIndex = 0;
    bool isStart = false;
    float MoveToCurrentChapterShowDelay = 0.3f;
    float MoveToCurrentChapterShowFadeIn = 0.25f;
    platform::tween::Sequence seqShowButton;

    // The chapter of level lastClear + 1 (lowest index first), or the chapter
    // count when every level is cleared.
    static int CurrentChapterIndex(const std::vector<AppDefine::Table_LevelData>& rows, int lastClear);
    // A chapter's cleared levels over its levels, "{0} / {1}".
    static std::string CollectText(const AppDefine::Table_LevelData& row, int lastClear);
    // The level the screen offers: a level game in progress, else the next uncleared one.
    static int LevelToPlay();

    void SelectLevelChallenge(int level);
    void ChangeSelectChapter(int chapterIdx);
    void CheckSelectedChapter();
    void RefreshUi();
    Ctr_LevelChallengeItem& GetPool_Item();
    void ShowMoveToCurrentButton();
    void BtnClick_Chapter_Left();
    void BtnClick_Chapter_Right();
    void ChapterMoveLeft();
    void ChapterMoveRight();
    void RefreshLeftChapter_Invoke();
    void RefreshRightChapter_Invoke();
    void BtnClick_Chapter();
    void OnClickCloseSelectChapterUI();
    void OnClickMoveCurrentChapter();
    static void SetLocalizeParamTextList(const std::vector<platform::LocalizedText*>& list, const std::string& param,
                                         const std::string& paramVal);
    // Developer control (cheat mode only): the shown chapter counts as cleared.
    void CHEAT_ClearChapter();
    // The scene's close control and the back key.
    void OnClickClose();
    void ClosePopup() override { OnClickClose(); }

    // The buttons on the shown page, in page order, and the chapter list's entries.
    std::vector<Ctr_LevelChallengeItem*> PageItems() const;
    const std::vector<Ctr_LevelChallengeItemChapter*>& ChapterItems() const { return chapterItems_; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Open();
    int ChapterCount() const;
    // Fades and slides the page out towards `outX`, rebuilds it by the named
    // timer and brings it back from `-outX`.
    void MovePage(float outX, const char* timer);
    void BringPageIn(float fromX);
    void ShowReturnButton(platform::GameObject* button, platform::Image* image, platform::Text* text);
    void ShowMessage(const char* text);

    std::vector<Ctr_LevelChallengeItemChapter*> chapterItems_;
};
