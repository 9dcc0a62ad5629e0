#pragma once
// A multicast callback list. Handlers are kept in an immutable list that is
// replaced on every change, so Invoke walks the list as it stood when the call
// began: a handler may add or remove handlers (itself included) without
// affecting the current call, and invoking costs no allocation.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

using EventToken = std::uint64_t;  // 0 is never handed out

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; the token removes exactly this one.
    EventToken Add(Handler handler) { return Insert(nullptr, std::move(handler)); }
    // Adds a handler under an identity (usually the listening object); Remove(key)
    // takes it off again. The same key may be added more than once.
    EventToken Add(const void* key, Handler handler) { return Insert(key, std::move(handler)); }

    bool Remove(EventToken token) {
        return RemoveLast([token](const Entry& e) { return e.token == token; });
    }
    // Removes the most recently added handler with this identity, as removing
    // one subscription of a listener should.
    bool Remove(const void* key) {
        if (key == nullptr) return false;
        return RemoveLast([key](const Entry& e) { return e.key == key; });
    }
    void Clear() { handlers_.reset(); }

    bool empty() const { return !handlers_ || handlers_->empty(); }
    std::size_t size() const { return handlers_ ? handlers_->size() : 0; }

    void Invoke(Args... args) const {
        std::shared_ptr<const std::vector<Entry>> snapshot = handlers_;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) e.handler(args...);
    }

private:
    struct Entry {
        EventToken token;
        const void* key;
        Handler handler;
    };

    EventToken Insert(const void* key, Handler handler) {
        if (!handler) return 0;
        auto next = handlers_ ? std::make_shared<std::vector<Entry>>(*handlers_)
                              : std::make_shared<std::vector<Entry>>();
        EventToken token = ++lastToken_;
        next->push_back(Entry{token, key, std::move(handler)});
        handlers_ = std::move(next);
        return token;
    }

    template <class Match>
    bool RemoveLast(Match match) {
        if (!handlers_) return false;
        for (std::size_t i = handlers_->size(); i-- > 0;) {
            if (!match((*handlers_)[i])) continue;
            auto next = std::make_shared<std::vector<Entry>>(*handlers_);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            handlers_ = std::move(next);
            return true;
        }
        return false;
    }

    std::shared_ptr<const std::vector<Entry>> handlers_;
    EventToken lastToken_ = 0;
};

}  // namespace platform
