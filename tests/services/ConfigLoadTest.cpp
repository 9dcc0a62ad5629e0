// The configuration load's online test with the real facade: a phone reads
// the cloud database only with a network and a usable database; any other
// platform always reads it, so on a desktop without a database the read
// cannot start and the chain ends without an answer.

#include <optional>
#include <string>
#include <utility>

#include "app/data/AppDataMgr.h"
#include "tests/services/StartedFacade.h"

namespace {

using Answer = std::pair<bool, std::string>;

class ConfigLoad : public services_test::StartedFacade {};

}  // namespace

TEST_F(ConfigLoad, OnlyAPhoneSkipsTheDatabaseWhenItIsNotUsable) {
    struct Case {
        const char* name;
        const char* platform;
        const char* urlDb;
        std::optional<Answer> answer;
    };
    const Case cases[] = {
        {"desktop without a database: the read cannot start", "Desktop", "", std::nullopt},
        {"desktop with a database, no node yet", "Desktop", "embedded", Answer{true, "default"}},
        {"phone without a database: not read", "Android", "", Answer{false, "default"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        auto settings = Configured(c.platform);
        settings.Url_DB = c.urlDb;
        Start(std::move(settings));
        AppDataMgr& data = AppDataMgr::Instance();
        data.LoadDbCompleted = false;
        std::optional<Answer> answer;
        data.LoadDB_Config([&](bool ok, const std::string& message) { answer = Answer{ok, message}; });
        ASSERT_TRUE(engine->RunUntil([&] { return data.LoadDbCompleted; }, 120));
        EXPECT_EQ(answer, c.answer);
    }
}
