/*
 * Checks the two places a log line can go: a sink set by the caller, which gets level and text,
 * and the file lumo.log, where the level is written in brackets before the text. Sink and file are
 * process-wide, so each test puts back what it changed; the file test needs the capturing sink to
 * be gone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace plog = platform::log;

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Log, SinkCapturesAndMacrosSkipDisabledLevels) {
    std::vector<std::pair<plog::Level, std::string>> seen;
    plog::SetSink([&](plog::Level level, std::string_view text) { seen.emplace_back(level, std::string(text)); });
    // Counts how often the text is built, which shows whether a macro evaluates its argument at a
    // disabled level.
    int evaluated = 0;
    auto text = [&](const char* t) {
        ++evaluated;
        return std::string(t);
    };
    LUMO_LOG_ERROR(text("broken"));
    LUMO_LOG_INFO(text("info"));
    LUMO_LOG_WARNING(text("warn"));
    // The sink refers to the local vector, so it is removed before the checks, where a fatal one
    // could leave the test early.
    plog::SetSink({});
#ifdef ENABLE_LOG
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].first, plog::Level::Info);
    EXPECT_EQ(seen[2].first, plog::Level::Warning);
    EXPECT_EQ(evaluated, 3);
#else
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(evaluated, 1) << "disabled levels must not build their text";
#endif
    EXPECT_EQ(seen[0].first, plog::Level::Error);
    EXPECT_EQ(seen[0].second, "broken");
}

TEST(Log, DefaultSinkWritesTheFileInTheDataFolder) {
    testing_support::TempDir dir;
    const auto data = dir.path() / "data";
    // The test does not create this folder itself; OpenFile has to.
    ASSERT_TRUE(plog::OpenFile(data));
    plog::Write(plog::Level::Error, "first error line");
    plog::Write(plog::Level::Warning, "a warning");
    plog::CloseFile();
    plog::Write(plog::Level::Error, "after close");
    const std::string text = ReadAll(data / "lumo.log");
    EXPECT_NE(text.find("[error] first error line"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] a warning"), std::string::npos) << text;
    EXPECT_EQ(text.find("after close"), std::string::npos) << text;
}

TEST(Log, UnopenableFolderReportsFailure) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "plain-file";
    std::ofstream(file) << "x";
    // A plain file cannot contain a folder, so this fails whatever the permissions are.
    EXPECT_FALSE(plog::OpenFile(file / "sub"));
    plog::CloseFile();
}

}  // namespace
