/*
 * Keeps each player's achievement progress, which only rises and ends in a single unlock. Reports
 * go through ChangeAchievement, which finds the signed-in player's data, lets a lambda alter it,
 * saves and answers later. Definitions stay in memory and are not saved, so the game has to define
 * them on every run, before the first report that should use them.
 */
#include "platform/gamesvc/GamesService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"

namespace platform::gamesvc {
namespace {

// Returning early keeps the time of the first unlock. The steps are filled up too, so an unlock by
// percent turns 3 of 8 steps into 8 of 8.
void MarkUnlocked(Achievement& a) {
    if (a.unlocked) return;
    a.unlocked = true;
    a.hidden = false;
    a.percent = 100;
    a.currentSteps = a.totalSteps;
    a.unlockedUnixMillis = Clock::UtcNowUnixMillis();
}

}  // namespace

void GamesService::DefineAchievement(std::string_view id, int totalSteps, bool hidden) {
    definitions_[std::string(id)] = {std::max(totalSteps, 0), hidden};
}

// The definition is read only when the record is created; a later DefineAchievement leaves the
// total and hidden flag of an existing record alone. `stepsIfNew` counts only for an id without a
// definition.
Achievement& GamesService::AchievementFor(PlayerData& data, std::string_view id, int stepsIfNew) {
    if (auto it = data.achievements.find(id); it != data.achievements.end()) return it->second;
    Achievement fresh;
    fresh.id = id;
    if (auto def = definitions_.find(id); def != definitions_.end()) {
        fresh.totalSteps = def->second.totalSteps;
        fresh.hidden = def->second.hidden;
    } else {
        fresh.totalSteps = stepsIfNew;
    }
    return data.achievements.emplace(std::string(id), std::move(fresh)).first->second;
}

// Applies `change` to the signed-in player's achievement and saves; the
// change answers false when the report does not apply to the achievement.
template <class Change>
void GamesService::ChangeAchievement(std::string_view id, Done done, Change change) {
    PlayerData* data = id.empty() || !CanUse(Operation::Achievements) ? nullptr : Current();
    if (!data) return Answer(std::move(done), false);
    if (!change(*data)) return Answer(std::move(done), false);
    Answer(std::move(done), Save());
}

void GamesService::ReportProgress(std::string_view id, double percent, Done done) {
    const double clamped = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
    ChangeAchievement(id, std::move(done), [&](PlayerData& data) {
        Achievement& a = AchievementFor(data, id, 0);
        // A repeated or lower report counts as success and leaves the progress as it was; NaN
        // arrives here as 0.
        if (a.unlocked || clamped <= a.percent) return true;
        a.percent = clamped;
        // Steps follow the percent, rounded down: 50 percent of 5 steps is 2.5, so 2. The max
        // keeps that rounding from taking back a step already counted.
        if (a.totalSteps > 0)
            a.currentSteps = std::max(a.currentSteps, static_cast<int>(std::floor(clamped * a.totalSteps / 100.0)));
        if (clamped >= 100) MarkUnlocked(a);
        return true;
    });
}

void GamesService::Unlock(std::string_view id, Done done) { ReportProgress(id, 100, std::move(done)); }

void GamesService::Increment(std::string_view id, int steps, Done done) {
    ChangeAchievement(id, std::move(done), [&](PlayerData& data) {
        if (steps <= 0) return false;
        Achievement& a = AchievementFor(data, id, kDefaultTotalSteps);
        if (a.totalSteps <= 0) return false;  // not an incremental achievement
        if (a.unlocked) return true;
        // Added in 64 bits, so a huge `steps` cannot overflow int before the cut to the total.
        // With 6 of 8 done, adding 5 gives min(11, 8) = 8, which unlocks.
        a.currentSteps = static_cast<int>(std::min<int64_t>(int64_t{a.currentSteps} + steps, a.totalSteps));
        // 3 of 8 steps make 37.5 percent, but a higher percent reported earlier stays.
        a.percent = std::max(a.percent, 100.0 * a.currentSteps / a.totalSteps);
        if (a.currentSteps >= a.totalSteps) MarkUnlocked(a);
        return true;
    });
}

void GamesService::Reveal(std::string_view id, Done done) {
    ChangeAchievement(id, std::move(done), [&](PlayerData& data) {
        AchievementFor(data, id, 0).hidden = false;
        return true;
    });
}

std::vector<Achievement> GamesService::Achievements() const {
    const PlayerData* data = Current();
    if (!signedIn_) return {};
    std::map<std::string, Achievement, std::less<>> all;
    for (const auto& [id, def] : definitions_) {
        Achievement a;
        a.id = id;
        a.totalSteps = def.totalSteps;
        a.hidden = def.hidden;
        all.emplace(id, a);
    }
    // Reported records replace the blank entries made from the definitions.
    if (data)
        for (const auto& [id, a] : data->achievements) all.insert_or_assign(id, a);
    std::vector<Achievement> list;
    for (auto& [id, a] : all) list.push_back(std::move(a));
    return list;
}

std::optional<Achievement> GamesService::FindAchievement(std::string_view id) const {
    for (auto& a : Achievements())
        if (a.id == id) return a;
    return std::nullopt;
}

}  // namespace platform::gamesvc
