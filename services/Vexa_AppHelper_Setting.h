#pragma once
// The facade's per-product settings, read from the asset
// "Vexa_AppHelper_Setting" (assets/Vexa_AppHelper_Setting.json) with each
// field overridable by the setting "vexa.<field>" (settings.json in the data
// folder), which is where keys, tokens and secrets belong. A value written as
// "<...>" in the asset is a placeholder and reads as empty. Secret fields are
// never logged.

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Vexa_AppHelper_Setting {
    enum class BannerPos { Top = 0, Bottom = 1 };
    struct RemoteConfigData {
        std::string key;
        std::string val;
    };

    std::string PackageName;
    std::string AppsFlyerDevKey;
    std::string IOS_AppID;
    std::string AdjustAppToken;
    std::string environment = "sandbox";
    bool UseAuto_PlatformLogin = false;
    bool UseLocalPush = false;
    BannerPos AD_Banner_Pos = BannerPos::Bottom;
    bool UseRemoteConfig = false;
    std::vector<RemoteConfigData> Default_Remote_Config;
    std::string Url_DB;  // only its emptiness counts: empty means no database
    bool UseOffline_LocalSaveDB = false;
    std::string Url_Storage;
    std::string SRV_ClientKey;
    std::string SRV_ClientSecret;
    // Endpoints of the web look-ups; empty sends nothing.
    std::string Url_WorldTime;
    std::string Url_IpCountry;
    // The more-games service ("/:more_Web/index" on its host), the storage
    // bucket (a folder) of the catalogue's pictures, and the one address the
    // support mail may be sent to.
    std::string Url_MoreGame;
    // The app id and locale the more-games query carries.
    std::string PP_AppID;
    std::string PP_Locale = "GO";
    std::string Url_CatalogueStorage;
    std::string SupportMail;
    // The platform the game presents itself as: "Android", "iOS" or "Desktop".
    std::string RunPlatform = "Android";

    // The asset and its overrides; none when the asset is missing or unreadable.
    static std::optional<Vexa_AppHelper_Setting> Load();
    // The same from JSON text (tests), overrides applied.
    static std::optional<Vexa_AppHelper_Setting> FromJson(const std::string& text);
    static bool IsPlaceholder(const std::string& value);
};
