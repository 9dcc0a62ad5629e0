// lumo-tool deal MODE STAGE DIFFICULTY SEED

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Enums.h"
#include "engine/logic/LogicManager.h"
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
    std::fprintf(stderr, "lumo-tool deal: %s\nusage: lumo-tool deal MODE STAGE DIFFICULTY SEED\n", message.c_str());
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
    if (args.size() != 4) return Fail("expects four arguments");
    const auto mode = ParseMode(args[0]);
    if (!mode) return Fail("MODE must be 0-5 or one of SIMUL, WINNING, LEVEL, DAILY, TUTORIAL, BATTLE");
    const auto stage = ParseNumber(args[1]);
    const auto difficulty = ParseNumber(args[2]);
    const auto seed = ParseNumber(args[3]);
    if (!stage || !difficulty || !seed) return Fail("STAGE, DIFFICULTY and SEED must be whole numbers");

    UseAssetStageLists();
    nlohmann::json document;
    Lumo::Logic::LogicManager::Instance().RequestInit(*mode, *stage, *difficulty, *seed,
                                                      [&](const nlohmann::json& answer) { document = answer; });
    std::printf("%s\n", document.dump(2).c_str());
    return document.value("ret", -1) == 0 ? 0 : 1;
}

}  // namespace lumo_tool
