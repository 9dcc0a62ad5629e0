// The goal "ranking": a new player whose game talks to lumo-server (its
// settings name the server for the cloud and the leaderboards; scripts/
// xvfb-smoke starts one) signs in from the options, clears level 1, opens the
// result screen's ranking panel and finds its own row on the score tab, at
// rank 1; then the server itself is asked for the board and must hold that
// row with the best score, so the panel's list is the server's and not the one
// kept on the device.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/data/AppDataMgr.h"
#include "app/AppServices.h"
#include "app/main/AutoTest.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "services/LeaderboardClient.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/Ctr_RankItem.h"
#include "ui/Ctr_RankingUi.h"
#include "ui/options/Ctr_OptionUi.h"
#include "app/ui/CommonUi.h"

namespace {

using Lumo::AutoTest;
using Group = AppDataMgrTypes::Rank_GroupID;

// Looks the panel up afresh on each call. The result is null while there is no game, or when the
// result screen or the panel is missing or of another type, so a polling step can read null as
// "not there yet".
Ctr_RankingUi* LevelPanel() {
    InGameMgr* game = AutoTest::Game();
    auto* result = game ? dynamic_cast<Ctr_GameResultUi*>(game->UI_GameResult) : nullptr;
    return result ? dynamic_cast<Ctr_RankingUi*>(result->UI_RankingLevel) : nullptr;
}

// The player's best level score as the device keeps it.
int OwnBestScore() {
    // With no own entry kept the result is 0, so a caller testing for more than 0 treats a missing
    // score and a score of zero alike.
    const auto& own = AppDataMgr::Instance().Data_Ranking.Level.Score.MyRank;
    return own ? own->value : 0;
}

}  // namespace

LUMO_AUTOTEST_GOAL(ranking, "a new player on lumo-server clears level 1 and finds its row on the result screen's ranking panel") {
    using namespace Lumo;
    script.Then("see the game linked to the leaderboard server", [](AutoTest& t) {
        if (AppDataMgr::Instance().rank_url_root.empty())
            return t.Fail("no leaderboard server is set (leaderboard.url); this goal needs lumo-server");
        return true;
    });
    autotest::NewPlayerToLevelOne(script);
    autotest::OpenOptions(script);
    script.Then("sign in with the options' sign-in button and its notice's OK", [](AutoTest& t) {
        // Set on every pass, because this step answers the message popup itself; the signed-in
        // branch below turns it back on for the steps that follow.
        t.passMessages = false;
        // The login flag alone is not enough: the last step finds the player's row on the server
        // by this id, so it must be filled in before the goal moves on.
        if (AppServices::Get().isLoginGPGS_AGC() && !AppDataMgr::Instance().Data_User.UserID.empty()) {
            t.passMessages = true;
            t.Note("signed in as " + AppDataMgr::Instance().Data_User.UserID);
            return true;
        }
        if (!t.Looked()) return false;
        const CommonUi* common = CommonUi::Instance();
        // The popup is handled before the options, so no sign-in button is tapped while a notice
        // is up. Each tap restarts the look and returns false, which leaves the next decision to a
        // later pass.
        if (common && AutoTest::Shows(common->Pan_MsgPopup)) {
            const platform::Transform* ok = common->Pan_OkNoBtn ? common->Pan_OkNoBtn->transform().Find("BtnOk") : nullptr;
            if (!ok || !AutoTest::Shows(&ok->gameObject())) return t.Fail("the sign-in notice shows no OK button");
            t.TapWidget(ok->gameObject());
            t.RestartLook();
            return false;
        }
        Ctr_OptionUi* options = autotest::ShownOptions();
        if (!options) return t.Fail("the options closed before the sign-in");
        // One tap per pass: the first button that is shown and interactable is taken, and null,
        // hidden or disabled ones are skipped.
        for (platform::Button* button : options->List_BtnLogin) {
            if (!button || !AutoTest::Shows(&button->gameObject()) || !button->interactable()) continue;
            t.Note("tapping the options' sign-in button");
            t.TapWidget(button->gameObject());
            t.RestartLook();
            return false;
        }
        return false;  // the sign-in is on its way (the buttons turn off first)
    });
    autotest::CloseOptions(script);
    autotest::PlayPath(script, 1.0f);
    script.Then("see the cleared level's score kept as the player's best", [](AutoTest& t) {
        // The score may be stored a little after the level is cleared, so the step polls and gives
        // up only past 120 frames.
        if (OwnBestScore() > 0) return true;
        return t.StepFrames() > 120 ? t.Fail("level 1 cleared but no best score was kept") : false;
    });
    autotest::TapResultButton(script, "the ranking button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        return result ? result->Obj_RankingButton : nullptr;
    });
    script.Then("see the own row at rank 1 on the score tab, refreshed from the server", [](AutoTest& t) {
        Ctr_RankingUi* panel = LevelPanel();
        // Rows are not read while the score update is still flagged, since they could predate the
        // server's answer.
        if (!panel || !AutoTest::Shows(&panel->gameObject()) || panel->isUpdateScore) return false;
        // Not being syncable is tolerated for up to 600 frames. After that the message names
        // whichever of network and sign-in is missing, or both.
        if (!AppDataMgr::Instance().IsRankingSyncable())
            return t.StepFrames() > 600 ? t.Fail(std::string("the panel shows the device's boards: ") +
                                                 (AppServices::Get().isInternetConnected() ? "" : "no network; ") +
                                                 (AppServices::Get().isLoginGPGS_AGC() ? "" : "not signed in"))
                                        : false;
        const std::string own = AppDataMgr::Instance().Data_User.UserID;
        for (Ctr_RankItem* row : panel->ShownRows(Group::score)) {
            // The own row is recognised by its shown marker, not by a user id.
            if (!row || !AutoTest::Shows(row->Obj_MyRank)) continue;
            const std::string rank = row->Txt_rank ? row->Txt_rank->text() : "";
            const std::string value = row->Txt_value ? row->Txt_value->text() : "";
            // Ranks are compared as text, so a missing label, read as "", fails here just as "2"
            // would.
            if (rank != "1") return t.Fail("the own row reads rank \"" + rank + "\", not 1");
            const std::string shownOwn = panel->Txt_MyScoreRank ? panel->Txt_MyScoreRank->text() : "";
            if (shownOwn != "1") return t.Fail("the panel's own rank reads \"" + shownOwn + "\", not 1");
            t.Note("the ranking panel shows the own row at rank 1 with " + value);
            return true;
        }
        return t.StepFrames() > 600 ? t.Fail("the score tab shows no own row") : false;
    });
    struct Read {
        bool sent = false;
        std::optional<std::pair<bool, nlohmann::json>> reply;
    };
    // The reply can arrive frames after the request, so the step and the callback share ownership
    // of this state. An empty reply means still waiting, which differs from a reply whose flag is
    // false.
    auto read = std::make_shared<Read>();
    script.Then("ask the server for the board and find the own row with the best score", [read](AutoTest& t) {
        if (!read->sent) {
            // Marked before the call so that later passes only wait for the reply and never send a
            // second request.
            read->sent = true;
            LeaderboardClient::Instance().GetRankInfo_MinMaxRank(
                1, 20, Group::score, AppDataMgrTypes::Rank_CategoryID::level_challenge,
                Ctr_RankingUi::DirectionOf(Group::score),
                [read](bool ok, const nlohmann::json& value) { read->reply = std::make_pair(ok, value); }, true);
            return false;
        }
        if (!read->reply) return false;
        const auto& [ok, value] = *read->reply;
        if (!ok) return t.Fail("the server refused the board read");
        const std::string own = AppDataMgr::Instance().Data_User.UserID;
        for (const LeaderboardClient::Row& row : LeaderboardClient::ReadRows(value)) {
            if (row.uid != own) continue;
            // Rank and value must both match: if the device kept 1200 and the server answers rank
            // 1 with 900, the goal fails although the rank is right.
            if (row.rank != 1 || row.value != OwnBestScore())
                return t.Fail("the server holds rank " + std::to_string(row.rank) + " with " + std::to_string(row.value) +
                              " for the player, not rank 1 with " + std::to_string(OwnBestScore()));
            return t.Pass("the server's board holds the player at rank 1 with " + std::to_string(row.value));
        }
        // Reached when the list is empty as well as when none of the rows returned for the
        // requested range 1 to 20 carries the player's id.
        return t.Fail("the server's board has no row for the player " + own);
    });
}
