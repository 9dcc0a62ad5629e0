/*
 * Pairs each followed path with the id the database gave for it, so that a path alone is enough to
 * end its subscription.
 */
#include "battle/FirebaseDBSubscriber.h"

#include "platform/core/Log.h"

bool FirebaseDBSubscriber::Subscribe(const std::string& path, platform::cloud::ValueChangedHandler OnValueChange) {
    // A second handler for a followed path is refused and the first stays in place.
    if (!db || dicSubscribes.count(path)) return false;
    if (path.empty()) {
        LUMO_LOG_ERROR("[DBSubscriber] 빈 경로 입력");
        return false;
    }
    const platform::cloud::SubscriptionId id = db->Subscribe(path, OnValueChange);
    if (!id) {
        LUMO_LOG_ERROR("[DBSubscriber] no database reference for " + path);
        return false;
    }
    // Recorded only once the id is valid, so a refused path can be tried again.
    dicSubscribes[path] = SubscribeData{path, id, std::move(OnValueChange)};
    return true;
}

void FirebaseDBSubscriber::Unsubscribe(const std::string& path) {
    auto it = dicSubscribes.find(path);
    if (path.empty() || it == dicSubscribes.end()) return;
    if (db) db->Unsubscribe(it->second.dbReference);
    dicSubscribes.erase(it);
}

void FirebaseDBSubscriber::UnsubscribeAll() {
    for (auto& [path, data] : dicSubscribes) {
        if (db) db->Unsubscribe(data.dbReference);
    }
    dicSubscribes.clear();
}
