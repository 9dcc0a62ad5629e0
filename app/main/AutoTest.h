#pragma once
// The program's self-test (--autotest), run in a real window: after the
// first frames it taps the first card of the board through the window's event
// queue, checks a little later that the card turned over, and asks the window
// to quit. exitCode() is 0 when the card turned.

namespace platform {
class Window;
}

namespace Lumo {

class AutoTest {
public:
    static constexpr int kTapFrame = 30;
    static constexpr int kCheckFrame = kTapFrame + 30;

    explicit AutoTest(platform::Window& window) : window_(window) {}
    // Watches the window's frames from now on.
    void Install();
    int exitCode() const { return exitCode_; }

private:
    void OnFrame();
    void Finish(int code, const char* message);

    platform::Window& window_;
    int frame_ = 0;
    bool wasFaceUp_ = false;
    bool done_ = false;
    int exitCode_ = 1;  // a run that never reached the check failed
};

}  // namespace Lumo
