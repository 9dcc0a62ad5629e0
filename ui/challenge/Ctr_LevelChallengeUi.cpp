/*
 * Runs the screen around two indices: the chapter shown and the chapter of the next uncleared
 * level. Opening centres the page, points both at the player's chapter and builds the page from
 * pooled buttons. An arrow changes the shown index first and slides the old page out; a timer then
 * rebuilds the page and slides it in from the other side. A pick from the chapter list rebuilds at
 * once, without a slide. Both ways end by deciding whether a return button shows. A shown index
 * equal to the chapter count stands for the coming-soon page.
 */
#include "ui/challenge/Ctr_LevelChallengeUi.h"

#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Manager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_LevelChallengeItem.h"
#include "ui/challenge/Ctr_LevelChallengeItemChapter.h"

using AppDefine::GameMode;
using screens::SetActive;
using screens::SetActiveAll;

namespace {

constexpr const char* kTitle = "KEY_CODE_GAME_MODE_LevelChallenge";

int LastClear() { return AppDataMgr::Instance().Data_User.LastClearLevel.Number(); }

void FadeTo(platform::Graphic* graphic, float alpha) {
    if (!graphic) return;
    platform::Color c = graphic->color();
    c.a = alpha;
    graphic->SetColor(c);
}

}  // namespace

// ---- rules ----

int Ctr_LevelChallengeUi::CurrentChapterIndex(const std::vector<AppDefine::Table_LevelData>& rows, int lastClear) {
    // With chapters 1-20 and 21-40, a last clear of 19 gives index 0, 20 gives 1 because level 21
    // is next, and 40 gives 2, the coming-soon page.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].begin_level - 1 <= lastClear && lastClear < rows[i].end_level) return static_cast<int>(i);
    return static_cast<int>(rows.size());
}

std::string Ctr_LevelChallengeUi::CollectText(const AppDefine::Table_LevelData& row, int lastClear) {
    const int total = row.end_level - row.begin_level + 1;
    // For levels 21 to 40, a last clear of 15 gives 0 / 20, 25 gives 5 / 20 and 40 or more gives
    // 20 / 20. This first test keeps the count from going negative.
    if (lastClear < row.begin_level) return platform::Format("0 / {0}", total);
    if (lastClear < row.end_level) return platform::Format("{0} / {1}", lastClear - row.begin_level + 1, total);
    return platform::Format("{0} / {0}", total);
}

int Ctr_LevelChallengeUi::LevelToPlay() {
    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    if (snapshot && snapshot->NowGameMode == GameMode::LevelChallenge && snapshot->NowLevel > 0)
        return snapshot->NowLevel;
    return LastClear() + 1;
}

int Ctr_LevelChallengeUi::ChapterCount() const {
    return static_cast<int>(AppDataMgr::Instance().TableDataList_Level.size());
}

// ---- lifecycle ----

void Ctr_LevelChallengeUi::Start() {
    SetActive(Obj_Cheat_ChapterClearBtn, InGameMgr::CHEAT_MODE);
    Open();
    isStart = true;
}

void Ctr_LevelChallengeUi::OnEnable() {
    // Before Start has run, the opening is left to Start; later showings open here.
    if (isStart) Open();
}

void Ctr_LevelChallengeUi::OnDisable() {
    // A pending rebuild must not fire on a hidden screen. A slide cut short here can leave the
    // page faded or off centre, which Open puts right.
    CancelInvoke(kRefreshLeftTimer);
    CancelInvoke(kRefreshRightTimer);
    seqShowButton.Kill();
    if (CVG_PanStage) platform::tween::KillAll(CVG_PanStage);
    if (RTR_PanStage) platform::tween::KillAll(RTR_PanStage);
}

void Ctr_LevelChallengeUi::Open() {
    // Tweens are killed before the values are reset, since a running one would overwrite them.
    if (RTR_PanStage) {
        platform::tween::KillAll(RTR_PanStage);
        RTR_PanStage->SetAnchoredPosition({0, RTR_PanStage->anchoredPosition().y});
    }
    if (CVG_PanStage) {
        platform::tween::KillAll(CVG_PanStage);
        CVG_PanStage->alpha = 1;
    }
    // The shown index must be set before RefreshUi, which builds the page from it.
    CheckSelectedChapter();
    RefreshUi();
}

void Ctr_LevelChallengeUi::OnClickClose() { gameObject().SetActive(false); }

void Ctr_LevelChallengeUi::SelectLevelChallenge(int level) {
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewLevelChallenge(level);
    gameObject().SetActive(false);
}

// ---- entry and page ----

void Ctr_LevelChallengeUi::CheckSelectedChapter() {
    OnClickCloseSelectChapterUI();
    AppDataMgr& data = AppDataMgr::Instance();
    const int current = CurrentChapterIndex(data.TableDataList_Level, LastClear());
    // The two start equal, so no return button is needed yet. UserLastChaperIndex keeps this value
    // until the next call.
    NowViewChapterIndex = UserLastChaperIndex = current;
    // Chapters count from 1 for the player, so index 2 reads as 3.
    const std::string number = std::to_string(current + 1);
    if (Txt_BtnMoveLeft) Txt_BtnMoveLeft->SetText(number);
    if (Txt_BtnMoveRight) Txt_BtnMoveRight->SetText(number);
    SetActive(Obj_BtnMoveLeft, false);
    SetActive(Obj_BtnMoveRight, false);

    const int tier = data.NowUserTier();
    for (const auto& row : data.TableDataList_Tier) {
        if (row.level != tier) continue;
        auto texture = platform::render::SpriteLibrary::Instance().GetTexture(row.icon_path);
        for (platform::Image* image : List_rImgTier)
            if (image) image->SetTexture(texture);
        break;
    }
    SetLocalizeParamTextList(List_LPZLevel, "LEVEL", std::to_string(LevelToPlay()));
}

void Ctr_LevelChallengeUi::RefreshUi() {
    const auto& rows = AppDataMgr::Instance().TableDataList_Level;
    const int count = ChapterCount();
    SetActiveAll(List_ObjChapterLeft, true);
    // The right arrow stays on the last real chapter, because the coming-soon page follows it:
    // with 5 chapters it hides at index 5.
    SetActiveAll(List_ObjChapterRight, NowViewChapterIndex < count);

    // Buttons return to the pool before new ones are asked for, so the next page reuses them.
    // Going from the last child down keeps the remaining indices valid as children leave.
    if (TR_ItemRoot && Pool_Item)
        for (int i = TR_ItemRoot->childCount() - 1; i >= 0; --i) TR_ItemRoot->GetChild(i).SetParent(Pool_Item, false);

    if (NowViewChapterIndex >= 0 && NowViewChapterIndex < count) {
        const AppDefine::Table_LevelData& row = rows[static_cast<size_t>(NowViewChapterIndex)];
        SetActive(Obj_TxtComingSoon, false);
        SetLocalizeParamTextList(List_LPZChapterName, "CHAPTER_NAME",
                                 platform::Localization::Instance().GetTranslation(row.name));
        for (int idx = 0; idx <= row.end_level - row.begin_level; ++idx)
            GetPool_Item().RefreshUi(idx, row.begin_level + idx, false);
        return;
    }
    SetActive(Obj_TxtComingSoon, true);
    SetLocalizeParamTextList(List_LPZChapterName, "CHAPTER_NAME", std::to_string(NowViewChapterIndex + 1));
    // Placeholder numbers count kComingSoonButtons levels to a chapter: at index 5 they run from
    // 101 to 120.
    for (int idx = 0; idx < kComingSoonButtons; ++idx)
        GetPool_Item().RefreshUi(idx, NowViewChapterIndex * kComingSoonButtons + idx + 1, true);
    ShowMessage("KEY_LEVELCHALLENGE_CANNOT_NEXT");
}

Ctr_LevelChallengeItem& Ctr_LevelChallengeUi::GetPool_Item() {
    Ctr_LevelChallengeItem* item = nullptr;
    // Moving the button under TR_ItemRoot below is what takes it out of the pool, so the next call
    // gets another. PRF_Item must be set for when the pool runs dry.
    if (Pool_Item && Pool_Item->childCount() > 0)
        item = Pool_Item->GetChild(0).gameObject().GetComponent<Ctr_LevelChallengeItem>();
    if (!item) {
        item = &PRF_Item(TR_ItemRoot ? *TR_ItemRoot : transform());
        item->CtrLevelChallengeUi = this;
    }
    if (TR_ItemRoot) item->transform().SetParent(TR_ItemRoot, false);
    item->gameObject().SetActive(true);
    return *item;
}

std::vector<Ctr_LevelChallengeItem*> Ctr_LevelChallengeUi::PageItems() const {
    std::vector<Ctr_LevelChallengeItem*> items;
    if (!TR_ItemRoot) return items;
    for (int i = 0; i < TR_ItemRoot->childCount(); ++i)
        if (auto* item = TR_ItemRoot->GetChild(i).gameObject().GetComponent<Ctr_LevelChallengeItem>())
            items.push_back(item);
    return items;
}

void Ctr_LevelChallengeUi::ShowMessage(const char* text) {
    if (CommonUi* common = CommonUi::Instance())
        common->ShowMsgTextPopup(kTitle, text, CommonUi::MsgButtonType::OK, {}, {}, {}, "KEY_CODE_BUTTON_YES",
                                 "KEY_CODE_BUTTON_NO");
}

// ---- chapter arrows ----

void Ctr_LevelChallengeUi::BtnClick_Chapter_Left() {
    // The index changes before the slide because the delayed rebuild reads it. A step below 0 is
    // undone and answered with a message instead.
    --NowViewChapterIndex;
    if (NowViewChapterIndex >= 0) {
        ChapterMoveLeft();
        return;
    }
    NowViewChapterIndex = 0;
    ShowMessage("KEY_LEVELCHALLENGE_CANNOT_PREV");
}

void Ctr_LevelChallengeUi::BtnClick_Chapter_Right() {
    // Nothing lies past the coming-soon page; its arrow hides only when the
    // page is rebuilt, so a second tap of the same moment must not count.
    if (NowViewChapterIndex >= ChapterCount()) return;
    ++NowViewChapterIndex;
    ChapterMoveRight();
}

// The old page leaves to the right because the earlier chapter enters from the left; a page 1000
// wide moves to x = 500. ChapterMoveRight mirrors this.
void Ctr_LevelChallengeUi::ChapterMoveLeft() {
    const float half = RTR_PanStage ? RTR_PanStage->rect().width * 0.5f : 0.0f;
    MovePage(half, kRefreshLeftTimer);
}

void Ctr_LevelChallengeUi::ChapterMoveRight() {
    const float half = RTR_PanStage ? RTR_PanStage->rect().width * 0.5f : 0.0f;
    MovePage(-half, kRefreshRightTimer);
}

void Ctr_LevelChallengeUi::MovePage(float outX, const char* timer) {
    if (CVG_PanStage) {
        platform::tween::KillAll(CVG_PanStage);
        platform::tween::Fade(*CVG_PanStage, 0, kPageFade);
    }
    if (RTR_PanStage) {
        platform::tween::KillAll(RTR_PanStage);
        platform::tween::AnchorPosX(*RTR_PanStage, outX, kPageFade);
    }
    // Cancelling both timers leaves one pending rebuild after quick taps in either direction; it
    // shows the final index and skips the chapters between.
    CancelInvoke(kRefreshLeftTimer);
    CancelInvoke(kRefreshRightTimer);
    const bool left = std::string_view(timer) == kRefreshLeftTimer;
    // The rebuild waits 0.12 seconds against a fade of 0.1, so the old page has time to vanish
    // before its buttons change.
    Invoke(timer, [this, left] { left ? RefreshLeftChapter_Invoke() : RefreshRightChapter_Invoke(); }, kPageRefresh);
}

void Ctr_LevelChallengeUi::RefreshLeftChapter_Invoke() {
    RefreshUi();
    BringPageIn(RTR_PanStage ? -RTR_PanStage->rect().width * 0.5f : 0.0f);
}

void Ctr_LevelChallengeUi::RefreshRightChapter_Invoke() {
    RefreshUi();
    BringPageIn(RTR_PanStage ? RTR_PanStage->rect().width * 0.5f : 0.0f);
}

void Ctr_LevelChallengeUi::BringPageIn(float fromX) {
    if (CVG_PanStage) {
        platform::tween::KillAll(CVG_PanStage);
        platform::tween::Fade(*CVG_PanStage, 1, kPageFade);
    }
    if (RTR_PanStage) {
        platform::tween::KillAll(RTR_PanStage);
        RTR_PanStage->SetAnchoredPosition({fromX, RTR_PanStage->anchoredPosition().y});
        platform::tween::AnchorPosX(*RTR_PanStage, 0, kPageFade);
    }
    ShowMoveToCurrentButton();
}

// ---- the return button ----

void Ctr_LevelChallengeUi::ShowMoveToCurrentButton() {
    if (NowViewChapterIndex == UserLastChaperIndex) {
        seqShowButton.Kill();
        SetActive(Obj_BtnMoveLeft, false);
        SetActive(Obj_BtnMoveRight, false);
        return;
    }
    // Viewing index 1 with the player's chapter at 3 shows the right button; viewing index 4 shows
    // the left one.
    if (NowViewChapterIndex < UserLastChaperIndex) {
        SetActive(Obj_BtnMoveLeft, false);
        ShowReturnButton(Obj_BtnMoveRight, Img_BtnMoveRight, Txt_BtnMoveRight);
    } else {
        ShowReturnButton(Obj_BtnMoveLeft, Img_BtnMoveLeft, Txt_BtnMoveLeft);
        SetActive(Obj_BtnMoveRight, false);
    }
}

void Ctr_LevelChallengeUi::ShowReturnButton(platform::GameObject* button, platform::Image* image,
                                            platform::Text* text) {
    // A button already showing is left alone, so paging on does not restart its fade.
    if (!button || button->activeSelf()) return;
    // Both alphas drop to 0 before activation, or the button would flash at full strength during
    // the delay.
    FadeTo(image, 0);
    FadeTo(text, 0);
    button->SetActive(true);
    seqShowButton.Kill();
    seqShowButton = platform::tween::NewSequence();
    seqShowButton.AppendInterval(MoveToCurrentChapterShowDelay);
    if (image) seqShowButton.Append(platform::tween::Fade(*image, 1, MoveToCurrentChapterShowFadeIn));
    if (text) {
        const platform::tween::Tween fade = platform::tween::Fade(*text, 1, MoveToCurrentChapterShowFadeIn);
        // The text fades along with the image; without an image there is no fade to join, so it is
        // appended to follow the delay.
        image ? seqShowButton.Join(fade) : seqShowButton.Append(fade);
    }
    seqShowButton.SetLink(gameObject().AliveToken());
}

void Ctr_LevelChallengeUi::OnClickMoveCurrentChapter() {
    // Worked out afresh, so levels cleared since the screen opened count.
    const int current = CurrentChapterIndex(AppDataMgr::Instance().TableDataList_Level, LastClear());
    if (current == NowViewChapterIndex) return;
    const bool before = current < NowViewChapterIndex;
    NowViewChapterIndex = current;
    // One slide covers any distance: from index 5 to 2 the page moves once and the chapters
    // between are not built.
    before ? ChapterMoveLeft() : ChapterMoveRight();
}

// ---- chapter list ----

void Ctr_LevelChallengeUi::BtnClick_Chapter() {
    SetActiveAll(List_ObjPanChapter, true);
    if (Scroll_Chapter) Scroll_Chapter->SetVerticalNormalizedPosition(1.0f);
    platform::Transform* content = Scroll_Chapter && Scroll_Chapter->content ? Scroll_Chapter->content : nullptr;
    const int count = ChapterCount();
    for (int i = 0; i < count; ++i) {
        // Entries are made once, in chapter order, and kept, so position i is chapter i and a
        // later opening only refreshes them.
        if (static_cast<size_t>(i) >= chapterItems_.size()) {
            if (!PRF_ItemChapter || !content) return;
            Ctr_LevelChallengeItemChapter& entry = PRF_ItemChapter(*content);
            entry.CtrLevelChallengeUi = this;
            chapterItems_.push_back(&entry);
        }
        chapterItems_[static_cast<size_t>(i)]->RefreshUi(i, i == NowViewChapterIndex);
    }
}

void Ctr_LevelChallengeUi::ChangeSelectChapter(int chapterIdx) {
    NowViewChapterIndex = chapterIdx;
    RefreshUi();
    OnClickCloseSelectChapterUI();
    // Called directly because this path skips BringPageIn, which does it after a slide.
    ShowMoveToCurrentButton();
}

void Ctr_LevelChallengeUi::OnClickCloseSelectChapterUI() { SetActiveAll(List_ObjPanChapter, false); }

void Ctr_LevelChallengeUi::SetLocalizeParamTextList(const std::vector<platform::LocalizedText*>& list,
                                                    const std::string& param, const std::string& paramVal) {
    screens::SetParameterAll(list, param, paramVal);
}

void Ctr_LevelChallengeUi::CHEAT_ClearChapter() {
    if (!InGameMgr::CHEAT_MODE) return;
    const auto& rows = AppDataMgr::Instance().TableDataList_Level;
    if (NowViewChapterIndex < 0 || static_cast<size_t>(NowViewChapterIndex) >= rows.size()) return;
    // Progress becomes exactly the chapter's last level: on levels 21 to 40 it is set to 40. The
    // coming-soon page has no row and was turned away above.
    AppDataMgr::Instance().Data_User.LastClearLevel.SetNumber(rows[static_cast<size_t>(NowViewChapterIndex)].end_level);
    RefreshUi();
}
