// lumo-tool deal MODE STAGE DIFFICULTY SEED | FIRST..LAST | --seeds FILE
//
// One seed prints its deal document indented. A range or a file prints one
// line per seed, the document as the engine writes it; every deal of a batch
// starts a fresh run of card ids, so a line is the document that seed gives
// in a process of its own.

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Enums.h"
#include "engine/SequenceID.h"
#include "engine/logic/LogicManager.h"
#include "tools/SeedArgs.h"
#include "tools/ToolCommand.h"

namespace lumo_tool {
namespace {

constexpr std::string_view kModeNames[] = {"SIMUL", "WINNING", "LEVEL", "DAILY", "TUTORIAL", "BATTLE"};

std::optional<int> ParseNumber(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "lumo-tool deal: %s\nusage: lumo-tool deal MODE STAGE DIFFICULTY SEED|FIRST..LAST|--seeds FILE\n",
                 message.c_str());
    return 2;
}

}  // namespace

std::optional<Lumo::GAME_MODE> ParseMode(std::string_view text) {
    if (const auto number = ParseNumber(text)) {
        if (*number < 0 || *number >= Lumo::ToInt(Lumo::GAME_MODE::COUNT)) return std::nullopt;
        return static_cast<Lumo::GAME_MODE>(*number);
    }
    for (size_t i = 0; i < std::size(kModeNames); ++i) {
        if (SameLetters(text, kModeNames[i])) return static_cast<Lumo::GAME_MODE>(i);
    }
    return std::nullopt;
}

int RunDeal(Args args) {
    if (args.size() != 4 && args.size() != 5) return Fail("expects four or five arguments");
    const auto mode = ParseMode(args[0]);
    if (!mode) return Fail("MODE must be 0-5 or one of SIMUL, WINNING, LEVEL, DAILY, TUTORIAL, BATTLE");
    const auto stage = ParseNumber(args[1]);
    const auto difficulty = ParseNumber(args[2]);
    if (!stage || !difficulty) return Fail("STAGE and DIFFICULTY must be whole numbers");
    std::string error;
    const auto seeds = ParseSeeds(args.subspan(3), &error);
    if (!seeds) return Fail(error);

    UseAssetStageLists();
    auto& manager = Lumo::Logic::LogicManager::Instance();
    if (!seeds->batch) {
        nlohmann::json document;
        manager.RequestInit(*mode, *stage, *difficulty, seeds->listed.front(),
                            [&](const nlohmann::json& answer) { document = answer; });
        std::printf("%s\n", document.dump(2).c_str());
        return document.value("ret", -1) == 0 ? 0 : 1;
    }
    bool allDealt = true;
    seeds->ForEach([&](int32_t seed) {
        Lumo::SequenceID::Instance().Init();
        manager.RequestInit(*mode, *stage, *difficulty, seed, [&](const Lumo::Logic::DealAnswer& answer) {
            const std::string_view text = answer.Text();
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
            // A failed deal's document ends in its non-zero "ret".
            if (!text.ends_with(",\"ret\":0}")) allDealt = false;
        });
    });
    return allDealt ? 0 : 1;
}

}  // namespace lumo_tool
