/*
 * Hides the notice on close and starts a support mail on request, passing a built-in title as the
 * fallback for the ui.game_title setting.
 */
#include "app/ui/Ctr_EndOfServicesPopupUi.h"

#include "app/AppServices.h"
#include "app/title/TitleMgr.h"
#include "platform/core/Settings.h"
#include "platform/scene/GameObject.h"

void Ctr_EndOfServicesPopupUi::OnClickClose() { gameObject().SetActive(false); }

void Ctr_EndOfServicesPopupUi::OnClickSendRefundMail() {
    const std::string title = platform::Settings::Instance().GetString("ui.game_title", "Lumo Solitaire");
    AppServices::Get().Send_MailCS(title, AppServices::Get().ev_uuid(), TitleMgr::AppVersion());
}
