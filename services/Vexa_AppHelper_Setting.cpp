/*
 * Builds one settings struct from a JSON object and the process-wide settings store. Load()
 * fetches the asset text and hands it to FromJson(), which starts from the struct's defaults and
 * passes the scalar fields through ReadText() or ReadBool(). Those apply their sources in a fixed
 * order, default, document, then "vexa.<field>", so the later one wins. A field of the wrong JSON
 * type does not fail the load; it keeps its default.
 */
#include "services/Vexa_AppHelper_Setting.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/storage/Resources.h"

namespace {

using Json = nlohmann::json;

// The placeholder test runs last, on whichever source won, so an override of "<key>" also reads as
// empty. With "environment" absent and not overridden, "sandbox" stays.
void ReadText(const Json& doc, const char* field, std::string& out) {
    auto it = doc.find(field);
    if (it != doc.end() && it->is_string()) out = it->get<std::string>();
    const std::string key = std::string("vexa.") + field;
    if (platform::Settings::Instance().Has(key)) out = platform::Settings::Instance().GetString(key);
    if (Vexa_AppHelper_Setting::IsPlaceholder(out)) out.clear();
}

void ReadBool(const Json& doc, const char* field, bool& out) {
    auto it = doc.find(field);
    if (it != doc.end() && it->is_boolean()) out = it->get<bool>();
    const std::string key = std::string("vexa.") + field;
    if (platform::Settings::Instance().Has(key)) out = platform::Settings::Instance().GetBool(key, out);
}

}  // namespace

bool Vexa_AppHelper_Setting::IsPlaceholder(const std::string& value) {
    // The length test comes first because front() and back() are undefined on an empty string.
    // "<>" counts, "<a> " does not.
    return value.size() >= 2 && value.front() == '<' && value.back() == '>';
}

std::optional<Vexa_AppHelper_Setting> Vexa_AppHelper_Setting::FromJson(const std::string& text) {
    // With exceptions off, bad JSON comes back as a discarded value, caught below together with
    // valid non-objects such as [].
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LUMO_LOG_ERROR("Vexa_AppHelper_Setting: the settings asset is not a JSON object");
        return std::nullopt;
    }
    Vexa_AppHelper_Setting s;
    ReadText(doc, "PackageName", s.PackageName);
    ReadText(doc, "AppsFlyerDevKey", s.AppsFlyerDevKey);
    ReadText(doc, "IOS_AppID", s.IOS_AppID);
    ReadText(doc, "AdjustAppToken", s.AdjustAppToken);
    ReadText(doc, "environment", s.environment);
    ReadBool(doc, "UseAuto_PlatformLogin", s.UseAuto_PlatformLogin);
    ReadBool(doc, "UseLocalPush", s.UseLocalPush);
    std::string banner = "Bottom";
    ReadText(doc, "AD_Banner_Pos", banner);
    // Only the exact text "Top" selects the top; "top" or a cleared placeholder gives Bottom.
    s.AD_Banner_Pos = banner == "Top" ? BannerPos::Top : BannerPos::Bottom;
    ReadBool(doc, "UseRemoteConfig", s.UseRemoteConfig);
    // This list comes from the document alone, with no override. Elements without a string key are
    // skipped, repeated keys are kept in order, and a number such as 3 is stored as the text "3".
    if (auto it = doc.find("Default_Remote_Config"); it != doc.end() && it->is_array())
        for (const Json& pair : *it)
            if (pair.is_object() && pair.value("key", Json()).is_string())
                s.Default_Remote_Config.push_back({pair["key"].get<std::string>(),
                                                   pair.value("val", Json("")).is_string()
                                                       ? pair["val"].get<std::string>()
                                                       : pair["val"].dump()});
    ReadText(doc, "Url_DB", s.Url_DB);
    ReadBool(doc, "UseOffline_LocalSaveDB", s.UseOffline_LocalSaveDB);
    ReadText(doc, "Url_Storage", s.Url_Storage);
    ReadText(doc, "SRV_ClientKey", s.SRV_ClientKey);
    ReadText(doc, "SRV_ClientSecret", s.SRV_ClientSecret);
    ReadText(doc, "Url_WorldTime", s.Url_WorldTime);
    ReadText(doc, "Url_IpCountry", s.Url_IpCountry);
    ReadText(doc, "Url_MoreGame", s.Url_MoreGame);
    ReadText(doc, "PP_AppID", s.PP_AppID);
    ReadText(doc, "PP_Locale", s.PP_Locale);
    // A placeholder clears the struct's default too, so it is put back here.
    if (s.PP_Locale.empty()) s.PP_Locale = "GO";
    ReadText(doc, "Url_CatalogueStorage", s.Url_CatalogueStorage);
    ReadText(doc, "SupportMail", s.SupportMail);
    ReadText(doc, "RunPlatform", s.RunPlatform);
    return s;
}

std::optional<Vexa_AppHelper_Setting> Vexa_AppHelper_Setting::Load() {
    auto text = platform::Resources::LoadText("Vexa_AppHelper_Setting");
    if (!text) {
        LUMO_LOG_ERROR("Vexa_AppHelper_Setting: the settings asset is missing");
        return std::nullopt;
    }
    return FromJson(*text);
}
