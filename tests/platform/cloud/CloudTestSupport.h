#pragma once
// A cloud server and game instances connected to it, stepped frame by frame
// through the dispatch queue.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/Backend.h"
#include "platform/cloud/Connection.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/FunctionsClient.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"

namespace cloud_test {

// One game instance: its connection and both clients on it.
struct Game {
    Game(platform::cloud::Backend& backend, std::string uid, std::string deviceId = {})
        : db(backend.database(), connection), functions(backend.functions(), connection) {
        connection.SetIdentity({std::move(uid), std::move(deviceId)});
    }
    platform::cloud::Connection connection;
    platform::cloud::DatabaseClient db;
    platform::cloud::FunctionsClient functions;
};

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::Time::Reset();
    }
    void TearDown() override { platform::Dispatch::Clear(); }

    // One frame: time advances by `seconds`, then the dispatch queue drains.
    static void Frame(float seconds = 1.0f / 60) {
        platform::Time::BeginFrame(seconds);
        platform::Dispatch::Drain();
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    platform::cloud::Backend backend;
};

// Records what a subscription hears.
struct Heard {
    std::vector<nlohmann::json> values;
    std::vector<platform::cloud::ErrorCode> errors;

    platform::cloud::ValueChangedHandler Handler() {
        return [this](const platform::cloud::ValueChangedEvent& event) {
            if (event.error) errors.push_back(event.error.code);
            else values.push_back(event.snapshot.Value());
        };
    }
};

}  // namespace cloud_test
