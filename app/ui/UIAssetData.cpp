/*
 * Lays optional timings from a JSON resource over built-in defaults. An absent field keeps its
 * default, but a present field of the wrong kind rejects the whole text. The first call of
 * instance() stores the outcome, loaded or default, and later calls return that same object until
 * ResetInstance drops it.
 */
#include "app/ui/UIAssetData.h"
#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/Resources.h"

namespace {

using nlohmann::json;

// A present field must have its type; an absent one keeps its default.
bool ReadFloat(const json& object, const char* name, float& out) {
    const auto it = object.find(name);
    // Absence counts as success, so the && chain in FromJson goes on to the next field.
    if (it == object.end()) return true;
    if (!it->is_number()) return false;
    out = it->get<float>();
    return true;
}

bool ReadEase(const json& object, const char* name, platform::tween::Ease& out) {
    const auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_string()) return false;
    const auto ease = platform::tween::ParseEase(it->get<std::string>());
    // An unknown ease name fails just like a value that is not a string.
    if (!ease) return false;
    out = *ease;
    return true;
}

const json& Section(const json& doc, const char* name) {
    // The result is a reference, so the fallback has to outlive the call. A section that is not an
    // object is treated as absent: "gameResult": 5 leaves its defaults in place without an error.
    static const json empty = json::object();
    const auto it = doc.find(name);
    return it != doc.end() && it->is_object() ? *it : empty;
}

}  // namespace

const UIAssetData& UIAssetData::instance() {
    if (!instance_) {
        auto loaded = LoadSetting();
        // Defaults are stored after a failed load as well, so the resource is not tried again on
        // each call.
        instance_ = std::make_unique<UIAssetData>(loaded ? *loaded : UIAssetData{});
    }
    return *instance_;
}

// References obtained from instance() before this call must not be used afterwards.
void UIAssetData::ResetInstance() { instance_.reset(); }

std::optional<UIAssetData> UIAssetData::LoadSetting() {
    const auto text = platform::Resources::LoadText(kResourceName);
    if (!text) return std::nullopt;  // not an error: the defaults apply
    std::string why;
    auto asset = FromJson(*text, &why);
    if (!asset) LUMO_LOG_ERROR(std::string("UIAssetData: \"") + kResourceName + "\" " + why + "; defaults used");
    return asset;
}

std::optional<UIAssetData> UIAssetData::FromJson(std::string_view text, std::string* why) {
    const auto read = platform::ParseJsonText(text);
    const json& doc = read.value;
    if (!read || !doc.is_object()) {
        // Either reason continues a sentence that LoadSetting begins with the resource name.
        if (why) *why = read ? "is not a JSON object" : read.reason;
        return std::nullopt;
    }
    UIAssetData asset;
    const json& result = Section(doc, "gameResult");
    const json& daily = Section(doc, "gameDailyResult");
    GameResult& r = asset.gameResult;
    GameDailyResult& d = asset.gameDailyResult;
    // Stops at the first bad field. A crownFadeOutTime given as the string "0.4" discards the
    // fields already read too, and the caller gets no object.
    const bool ok = ReadFloat(result, "afterAllClearDelay", r.afterAllClearDelay) &&
                    ReadFloat(result, "tierProgressDelay", r.tierProgressDelay) &&
                    ReadFloat(result, "tierProgressTime", r.tierProgressTime) &&
                    ReadFloat(result, "tierUpWaitTime", r.tierUpWaitTime) &&
                    ReadFloat(daily, "crownFadeOutTime", d.crownFadeOutTime) &&
                    ReadFloat(daily, "crownFadeOutDelay", d.crownFadeOutDelay) &&
                    ReadEase(daily, "crownFadeOutEase", d.crownFadeOutEase) &&
                    ReadFloat(daily, "crownProgressTime", d.crownProgressTime) &&
                    ReadFloat(daily, "dealyGauge", d.dealyGauge) &&
                    ReadFloat(daily, "calenderFadeOutTime", d.calenderFadeOutTime) &&
                    ReadFloat(daily, "calenderFadeOutDelay", d.calenderFadeOutDelay) &&
                    ReadEase(daily, "calenderFadeOutEase", d.calenderFadeOutEase);
    if (!ok) {
        if (why) *why = "has a timing of the wrong kind";
        return std::nullopt;
    }
    return asset;
}
