/*
 * Compares the storage layer's count of failed writes with a baseline and shows one alert when
 * they differ. The state lives for the whole process, so Reset has to start each run.
 */
#include "app/ui/SaveFailureNotice.h"

#include "app/ui/CommonUi.h"
#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

namespace {

struct NoticeState {
    bool told = false;
    std::uint64_t failuresBefore = 0;
};

NoticeState& State() {
    static NoticeState state;
    return state;
}

}  // namespace

void SaveFailureNotice::Check() {
    NoticeState& state = State();
    if (state.told || platform::storage::WriteCounts().failures == state.failuresBefore) return;
    CommonUi* ui = CommonUi::Instance();
    // Leaving before told is set lets a later check try again.
    if (!ui || ui->isShowMgsPopup()) return;
    state.told = true;
    LUMO_LOG_ERROR("the game's files cannot be written; the player is told that progress cannot be saved");
    ui->ShowMsgAlertPopup(kTermKey, CommonUi::MsgButtonType::OK, {}, {}, {}, "KEY_CODE_BUTTON_OK");
}

void SaveFailureNotice::Reset() { State() = NoticeState{false, platform::storage::WriteCounts().failures}; }
