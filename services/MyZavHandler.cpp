/*
 * Turns the SDK's page callbacks into sound and quit actions. A finished load mutes the game and
 * shows the page in the same step, and a simple or click close turns the sound back on. An exit
 * close runs the stored quit function instead. That function is kept apart from the component, so
 * it can be set before a handler exists. Awake publishes the component through g_instance, which
 * Instance() reads.
 */
#include "services/MyZavHandler.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "services/Vexa_AppHelper.h"

namespace {

MyZavHandler* g_instance = nullptr;

std::function<void()>& QuitApplication() {
    static std::function<void()> quit;
    return quit;
}

// The page silences the game as a full-screen ad does.
void MuteGame(bool mute) {
    if (auto* helper = Vexa_AppHelper::InstanceOrNull()) helper->MuteAllSound(mute);
}

}  // namespace

MyZavHandler& MyZavHandler::Instance() {
    // The pointer is filled by Awake, not here, so a handler placed by other means is found too.
    if (g_instance) return *g_instance;
    auto& object = platform::CreateGameObject(kHandlerName);
    return object.AddComponent<MyZavHandler>();
}

void MyZavHandler::SetQuitApplication(std::function<void()> quit) { QuitApplication() = std::move(quit); }

void MyZavHandler::Awake() {
    // The SDK finds the receiver by its object's name.
    gameObject().SetName(handlerName);
    platform::DontDestroyOnLoad(gameObject());
    g_instance = this;
    EventHandler::Awake();
}

void MyZavHandler::OnDestroy() {
    // Only the registered handler clears the pointer; destroying a duplicate must not unregister
    // the one in use.
    if (g_instance == this) g_instance = nullptr;
    EventHandler::OnDestroy();
}

void MyZavHandler::onLoad(const std::string& placementId) {
    LUMO_LOG_INFO("##### ZavPub.Listener onLoad() placementId = " + placementId);
    MuteGame(true);
    ZavPub::Plugin::Instance().showInterstitialAd(placementId);
}

void MyZavHandler::onClose(int type) {
    if (type == CLOSE_EXIT) {
        // An empty std::function throws when called, hence the test first.
        if (QuitApplication()) QuitApplication()();
        return;
    }
    if (type != CLOSE_SIMPLE && type != CLOSE_CLICK) return;
    LUMO_LOG_INFO("##### ZavPub.Listener onClose() type = " + std::to_string(type));
    MuteGame(false);
}

void MyZavHandler::onFailure(const std::string& error) {
    // Nothing was silenced yet: the back key simply has no visible effect.
    (void)error;
    LUMO_LOG_INFO("##### ZavPub.Listener onFailure() errCode = " + error);
}

void MyZavHandler::onShow() { LUMO_LOG_INFO("##### ZavPub.Listener onShow() "); }

void MyZavHandler::onClick() { LUMO_LOG_INFO("##### ZavPub.Listener onClick() "); }

void MyZavHandler::onVideoCompleted(bool verify) {
    (void)verify;
    LUMO_LOG_INFO(std::string("##### ZavPub.Listener onVideoCompleted() verify = ") + (verify ? "True" : "False"));
}
