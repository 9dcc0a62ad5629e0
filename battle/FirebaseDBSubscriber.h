#pragma once
// One battle mode's database subscriptions, at most one per path.

#include <map>
#include <string>

#include "platform/cloud/DatabaseClient.h"
#include "platform/scene/Component.h"

class FirebaseDBSubscriber : public platform::ComponentOf<FirebaseDBSubscriber> {
public:
    struct SubscribeData {
        std::string path;
        platform::cloud::SubscriptionId dbReference = 0;
        platform::cloud::ValueChangedHandler handlerValueChange;
    };

    platform::cloud::DatabaseClient* db = nullptr;
    std::map<std::string, SubscribeData> dicSubscribes;

    void Initialize(platform::cloud::DatabaseClient* database) { db = database; }
    // False, changing nothing, without a database, for a path already
    // subscribed, an empty path or one the database cannot follow.
    bool Subscribe(const std::string& path, platform::cloud::ValueChangedHandler OnValueChange);
    void Unsubscribe(const std::string& path);
    void UnsubscribeAll();

protected:
    void OnDestroy() override { UnsubscribeAll(); }
};
