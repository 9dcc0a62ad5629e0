// A classic game survives the app being closed: the snapshot is written at a
// pause and at a confirmed quit, and the scene load rebuilds the board from it.
// Every view is given the very card record of the snapshot, so later moves
// change the snapshot directly.

#include <algorithm>
#include <memory>

#include "app/data/AppDataMgr.h"
#include "app/AppServices.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "services/Vexa_AppHelper.h"

float InGameMgr::StockFanX(int index) {
    return kStockFanStep * static_cast<float>(std::min(index, kStockFanCards - 1));
}

CardCtr* InGameMgr::RebuildCard(const std::shared_ptr<AppDefine::CardData>& record, bool needsSlot, bool& ok) {
    const int32_t slotID = record->startSlotID;
    const bool fromLayout = slotID != kStockSlotID && slotID != kWasteSlotID;
    const AppDefine::SlotData* slot = (needsSlot || fromLayout) ? FindSlot(slotID) : nullptr;
    if ((needsSlot || fromLayout) && !slot) {
        LUMO_LOG_ERROR(platform::Format("[Error] 플레이 카드가 할당된 슬롯 정보  {0}을 찾을 수 없습니다. ", slotID));
        ok = false;
        return nullptr;
    }
    CardCtr* view = SpawnCard();
    if (slot) {
        view->Load(record, *slot);
    } else {
        view->Init(record, true);
        view->slotData.reset();
    }
    ok = true;
    return view;
}

platform::Task InGameMgr::LoadGame() {
    lastLoadSucceeded = false;
    AppDataMgr& data = AppDataMgr::Instance();
    AppDefine::GamePlayingData& playing = *data.Data_Playing;
    listActivateSlots.clear();
    bool ok = true;

    // Copies: the pile operations below re-insert the records they already hold.
    const auto playRecords = playing.playCards;
    for (const auto& record : playRecords) {
        CardCtr* view = RebuildCard(record, true, ok);
        if (!ok) co_return;
        AddCardToPlay(view);
        view->transform().SetLocalPosition(view->slotData->Position());
        view->transform().SetLocalEulerAngles({0, 0, static_cast<float>(view->slotData->rotEuluerZ)});
        view->SetSortingOrder(record->currentOrder);
        listActivateSlots.push_back(view->slotData->slotID);
    }

    const auto stockRecords = playing.stockCards;
    for (auto it = stockRecords.rbegin(); it != stockRecords.rend(); ++it) {
        CardCtr* view = RebuildCard(*it, false, ok);
        if (!ok) co_return;
        AddCardToStock(view);
        view->transform().SetLocalPosition({0, 0, 0});
        view->transform().SetLocalEulerAngles({0, 0, 0});
        view->SetSortingOrder((*it)->currentOrder);
    }
    for (int i = 0; i < static_cast<int>(listStockCards.size()); ++i)
        listStockCards[static_cast<size_t>(i)]->transform().SetLocalPosition({StockFanX(i), 0, 0});

    const auto wasteRecords = playing.wasteCards;
    for (auto it = wasteRecords.rbegin(); it != wasteRecords.rend(); ++it) {
        CardCtr* view = RebuildCard(*it, false, ok);
        if (!ok) co_return;
        AddCardToWaste(view);
        view->transform().SetLocalPosition({0, 0, 0});
        view->transform().SetLocalEulerAngles({0, 0, 0});
        view->SetSortingOrder((*it)->currentOrder);
    }

    NowScore.SetNumber(playing.score);
    NowTime = playing.playingTime;
    NowLevel.SetNumber(playing.NowLevel);
    NowDailyTime = playing.NowDailyChallengeDate;
    SetAppEventVariables(NowGameMode, GameStartType::NORMAL);

    if (playing.remainUndo == 0) {
        // No undos left at the save: the rewarded-ad offer for undo shows again.
        AdsKey_Undo = AppServices::Get().Time_PST_now().ToString("yyyy-MM-dd HH:mm:ss");
        Vexa_AppHelper::Instance().Log_ads_show(AdsKey_Undo, appevt_Ads_Logtype, "undo");
    }

    LoadCombo();
    ChangeGameState(GameState::PLAYING);
    playing.LogCombo();
    lastLoadSucceeded = true;
    // The game timer starts again with the next tap, so the time away doesn't count.
    co_return;
}

void InGameMgr::SaveNowPlayingData() {
    if (NowGameMode == AppDefine::GameMode::None) return;
    if (_nowGameState == GameState::UNKNOWN || _nowGameState == GameState::CLEAR) return;
    AppDataMgr::Instance().SavePlayingData();
}
