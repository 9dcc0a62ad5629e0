#include "app/main/AutoTest.h"

#include <cstdio>

#include "app/main/DemoBoard.h"
#include "app/main/DemoCard.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/window/Window.h"

namespace Lumo {

void AutoTest::Install() {
    window_.engine().AddFrameHook(platform::FrameStage::LateUpdate, [this] { OnFrame(); });
}

void AutoTest::OnFrame() {
    if (done_) return;
    ++frame_;
    if (frame_ != kTapFrame && frame_ != kCheckFrame) return;
    DemoBoard* board = platform::FindObjectOfType<DemoBoard>();
    if (!board || board->cards().empty()) return Finish(1, "no board with cards");
    const DemoCard& card = *board->cards().front();
    if (frame_ == kTapFrame) {
        wasFaceUp_ = card.faceUp();
        window_.InjectTap(board->ScreenPointOf(card));
        return;
    }
    if (card.faceUp() == wasFaceUp_) return Finish(1, "the tapped card did not turn over");
    if (card.turning()) return Finish(1, "the tapped card was still turning");
    Finish(0, card.faceUp() ? "the tapped card turned face up" : "the tapped card turned face down");
}

void AutoTest::Finish(int code, const char* message) {
    done_ = true;
    exitCode_ = code;
    std::fprintf(code == 0 ? stdout : stderr, "lumo --autotest: %s after %lld frames: %s\n",
                 code == 0 ? "passed" : "FAILED", window_.frames() + 1, message);
    platform::Window::RequestQuit();
}

}  // namespace Lumo
