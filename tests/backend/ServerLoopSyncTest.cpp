#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "backend/server/ServerLoop.h"

namespace {

using namespace std::chrono_literals;

// A loop whose store groups its commits: each round's answers wait for the
// round's sync, and a failed sync gives none of them.
TEST(ServerLoopSync, AnswersWaitForTheRoundsSyncAndAFailedOneGivesNone) {
    const struct {
        const char* what;
        bool synced;
    } cases[] = {{"the sync succeeds", true}, {"the sync fails", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend::ServerLoop loop;
        std::atomic<int> syncs{0};
        std::atomic<bool> answerSeenBeforeSync{false};
        std::atomic<bool> answered{false};
        loop.SetSync([&, synced = c.synced] {
            std::this_thread::sleep_for(20ms);  // the answer, if given early, is out by now
            if (answered) answerSeenBeforeSync = true;
            ++syncs;
            return synced;
        });
        std::thread runner([&] { loop.Run(); });
        const auto asked = std::chrono::steady_clock::now();
        const auto answer = loop.Ask<int>([](auto done) { done(7); }, 5s);
        answered = true;
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "answered at the round's end, not at the timeout";
        EXPECT_EQ(answer, c.synced ? std::optional<int>(7) : std::nullopt);
        EXPECT_FALSE(answerSeenBeforeSync);
        EXPECT_GE(syncs.load(), 1);
        loop.Stop();
        runner.join();
    }
}

// A store whose rounds become durable while the next rounds run: a round is
// answered only once the flush it was sealed with is done, and a failed
// flush fails the answers of its own round only. The idle loop looks for the
// flushes every 100 µs, or waits on the socket the store names together with
// its own wake-up, so that a task posted meanwhile still runs at once.
TEST(ServerLoopSync, SealedRoundsAreAnsweredOnceTheirFlushesAreDone) {
    const struct {
        const char* what;
        bool socket;
    } cases[] = {{"looked for", false}, {"waited for on its socket", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backend::ServerLoop loop;
        std::mutex mutex;
        std::condition_variable changed;
        uint64_t sealed = 0, released = 0;
        std::deque<std::pair<uint64_t, bool>> done;  // flushes the test let finish, not yet handed over
        std::optional<std::optional<int>> first, second, third;
        bool thirdRan = false;
        int pipe[2] = {-1, -1};  // the store's socket: readable once a flush is done
        ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
        std::function<int()> socket;
        if (c.socket) socket = [&] { return pipe[0]; };
        loop.SetSealedSync(
            [&]() -> std::optional<uint64_t> {
                std::lock_guard hold(mutex);
                changed.notify_all();
                // The two rounds of the test write; any later one rests on the last flush.
                if (sealed < 2) ++sealed;
                return sealed;
            },
            [&](bool wait, backend::ServerLoop::Flushed& flushed) {
                std::unique_lock hold(mutex);
                if (wait) changed.wait(hold, [&] { return released >= sealed; });
                char byte;
                while (::read(pipe[0], &byte, 1) == 1) {
                }
                flushed.insert(flushed.end(), done.begin(), done.end());
                done.clear();
            },
            socket);
        std::thread runner([&] { loop.Run(); });
        // The first round's task sets the second going, so the second runs while
        // the first round's flush is in flight.
        loop.Call<int>(
            [&](auto answer) {
                answer(1);
                loop.Call<int>([](auto answerToo) { answerToo(2); },
                               [&](std::optional<int> value) {
                                   std::lock_guard hold(mutex);
                                   second = value;
                                   changed.notify_all();
                               });
            },
            [&](std::optional<int> value) {
                std::lock_guard hold(mutex);
                first = value;
                changed.notify_all();
            });
        {
            std::unique_lock hold(mutex);
            ASSERT_TRUE(changed.wait_for(hold, 5s, [&] { return sealed >= 2; }));
        }
        // Posted while the loop waits for the flushes: it runs before they are done.
        loop.Call<int>(
            [&](auto answer) {
                {
                    std::lock_guard hold(mutex);
                    thirdRan = true;
                    changed.notify_all();
                }
                answer(3);
            },
            [&](std::optional<int> value) {
                std::lock_guard hold(mutex);
                third = value;
                changed.notify_all();
            });
        {
            std::unique_lock hold(mutex);
            ASSERT_TRUE(changed.wait_for(hold, 5s, [&] { return thirdRan; }));
            std::this_thread::sleep_for(20ms);  // an answer given early is out by now
            EXPECT_FALSE(first.has_value());
            EXPECT_FALSE(second.has_value());
            EXPECT_FALSE(third.has_value());
            done = {{1, false}, {2, true}};
            released = 2;
            changed.notify_all();
            ASSERT_EQ(::write(pipe[1], "x", 1), 1);
            ASSERT_TRUE(changed.wait_for(hold, 5s, [&] { return first && second && third; }));
            EXPECT_EQ(*first, std::nullopt) << "its flush failed";
            EXPECT_EQ(*second, std::optional<int>(2));
            EXPECT_EQ(*third, std::optional<int>(3)) << "its round rests on the last flush";
        }
        loop.Stop();
        runner.join();
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
}

}  // namespace
