/*
 * Registers a scene under a name and builds its objects in code. Registration only stores a
 * builder; Build then creates the camera, a canvas with the sample components, a column of buttons
 * wired to the sample, and the typing text. The overlay those buttons act on is built last, which
 * is early enough because the handlers look it up when pressed.
 */
#include "app/ui/SamplesScene.h"

#include <functional>
#include <string>

#include "app/ui/CommonUiBuilder.h"
#include "app/ui/DemoTextGeneratingScript.h"
#include "app/ui/SampleCommonUi.h"
#include "app/ui/ScreenShot.h"
#include "app/ui/TestCompression.h"
#include "app/ui/UiFactory.h"
#include "platform/input/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

bool SamplesScene::RegisterIfDeveloper(platform::Engine& engine, bool developerMode) {
    if (!developerMode) return false;
    // The scene's builder has no use for the reference Build returns, so the lambda drops it.
    engine.scenes().RegisterScene(std::string(kName), [](platform::Scene&) { Build(); });
    return true;
}

SampleCommonUi& SamplesScene::Build() {
    platform::GameObject& eye = platform::CreateGameObject("Main Camera");
    eye.transform().SetPosition({0, 0, -10});
    eye.AddComponent<platform::Camera>().backgroundColor = {0.12f, 0.16f, 0.22f, 1};

    platform::RectTransform& canvas = UiFactory::MakeCanvas("SamplesCanvas", 0);
    SampleCommonUi& sample = canvas.gameObject().AddComponent<SampleCommonUi>();
    canvas.gameObject().AddComponent<TestCompression>();
    canvas.gameObject().AddComponent<ScreenShot>();
    sample.lbl_log = &UiFactory::MakeText(canvas, "lbl_log", "", 28, UiFactory::LightText(), {660, 60}, {0, 520});

    struct Entry {
        const char* caption;
        std::function<void()> handler;
    };
    // The handlers hold a reference to the sample component, which belongs to the canvas object
    // and so outlives this local table.
    const Entry entries[] = {
        {"Toast", [&sample] { sample.BtnClick_TestToast(); }},
        {"Fade out / in", [&sample] { sample.BtnClick_TestFadeInOut(); }},
        {"Loading 2 s", [&sample] { sample.BtnClick_ShowLoading(); }},
        {"Text box (3 buttons)", [&sample] { sample.BtnClick_ShowMsgTextPopup3Btn(); }},
        {"Alert box (1 button)", [&sample] { sample.BtnClick_ShowMsgAlertPopup1Btn(); }},
        {"Ads box (2 buttons)", [&sample] { sample.BtnClick_ShowMsgAdsPopup2Btn(); }},
    };
    // The buttons run downwards from y = 380 in steps of 120, to -220 for the sixth; at 90 high
    // they leave gaps of 30. A further entry would land at -340, close to the typewriter text at
    // -400.
    float y = 380;
    for (const Entry& entry : entries) {
        platform::Text* caption = nullptr;
        UiFactory::MakeButton(canvas, entry.caption, "btn_blue", {460, 90}, {0, y}, entry.handler, &caption, 30);
        caption->SetText(entry.caption);
        y -= 120;
    }
    platform::Text& typed =
        UiFactory::MakeText(canvas, "Typewriter", "", 30, UiFactory::Gold(), {660, 80}, {0, -400});
    // Best fit is off so that the growing text is not shrunk to its box.
    typed.resizeTextForBestFit = false;
    typed.gameObject().AddComponent<DemoTextGeneratingScript>();
    CommonUiBuilder::Build();
    return sample;
}
