/*
 * Records named-event attribution calls to the file and memory, and answers each successful Start
 * with conversion data. The install file decides that answer: its stored time marks a later
 * launch, and without a usable one this launch counts as the install. The answer travels through
 * Dispatch to the stored listener, guarded by alive_ in case the object is destroyed first. Calls
 * other than Start are recorded whether or not it has succeeded.
 */
#include "platform/analytics/NamedEventAttribution.h"
#include "platform/core/JsonFile.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/FileIO.h"

namespace platform::analytics {
namespace {

std::unique_ptr<NamedEventAttribution>& Slot() {
    static std::unique_ptr<NamedEventAttribution> instance;
    return instance;
}

}  // namespace

NamedEventAttribution& NamedEventAttribution::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<NamedEventAttribution>(DataFolder::Path());
    return *slot;
}

// Destroys the instance, which also cancels conversion data still waiting in the dispatch queue.
void NamedEventAttribution::Reset() { Slot().reset(); }

NamedEventAttribution::NamedEventAttribution(std::filesystem::path dataFolder)
    : folder_(std::move(dataFolder)), file_(folder_ / kFileName) {}

NamedEventAttribution::~NamedEventAttribution() { *alive_ = false; }

bool NamedEventAttribution::Start(std::string_view devKey, std::string_view appId, Listener listener) {
    if (devKey.empty()) {
        LUMO_LOG_ERROR("attribution: no developer key; the named-event service stays off");
        return false;
    }
    // Stored only after the key check, so a refused Start leaves an earlier listener in place.
    listener_ = std::move(listener);
    started_ = true;
    Record("start", "start", {EventParam::String("app_id", appId)});
    // Every successful Start delivers again; a second one in the same folder normally reports
    // is_first_launch false with the same install time.
    DeliverConversionData(InstallConversionData());
    return true;
}

void NamedEventAttribution::SetCollectDeviceIds(bool imei, bool androidId) {
    Record("collect_device_ids", "collect_device_ids",
           {EventParam::Bool("imei", imei), EventParam::Bool("android_id", androidId)});
}

void NamedEventAttribution::SetCustomerUserId(std::string_view userId) {
    customerUserId_ = userId;
    Record("customer_user_id", "customer_user_id", {EventParam::String("id", userId)});
}

void NamedEventAttribution::LogEvent(std::string_view name, const Values& values) {
    std::vector<EventParam> params;
    params.reserve(values.size());
    // Every value is recorded as text, so a caller's "5" has type "string" in the file.
    for (const auto& [key, value] : values) params.push_back(EventParam::String(key, value));
    Record("event", std::string(name), std::move(params));
}

void NamedEventAttribution::Log([[maybe_unused]] std::string_view tag, [[maybe_unused]] std::string_view text) {
    LUMO_LOG_INFO("attribution: " + std::string(tag) + " " + std::string(text));
}

void NamedEventAttribution::DeliverConversionData(std::string json) {
    // The callback holds only a weak reference. This object owns the one shared_ptr, so expired()
    // is true once it is destroyed, and the check must come before any use of this.
    Dispatch::Post([this, alive = std::weak_ptr<bool>(alive_), json = std::move(json)] {
        // The listener is read at delivery, not when posted, so one replaced in between receives
        // the data.
        if (alive.expired() || !listener_.onConversionDataSuccess) return;
        listener_.onConversionDataSuccess(json);
    });
}

std::vector<EventRecord> NamedEventAttribution::Events(std::string_view name) const {
    std::vector<EventRecord> found;
    for (const auto& record : records_)
        if (record.kind == "event" && record.name == name) found.push_back(record);
    return found;
}

void NamedEventAttribution::Record(std::string kind, std::string name, std::vector<EventParam> params) {
    EventRecord record{kService, std::move(kind), std::move(name), std::move(params), IsoUtcNow()};
    // Serialised before the record is moved into memory, since the move empties its strings.
    file_.Append(record.ToJson());
    records_.push_back(std::move(record));
}

// The first Start in a data folder is the install: its time is kept so later
// starts answer the same install time with is_first_launch false.
std::string NamedEventAttribution::InstallConversionData() {
    const auto path = folder_ / kInstallFileName;
    std::string installTime;
    bool firstLaunch = true;
    // A missing file is the ordinary first launch and passes silently. Any other fault, or content
    // without a text install_time, is logged and also counted as a new install.
    if (const auto read = ReadJsonFile(path); read.fault != JsonFault::Missing) {
        const auto& stored = read.value;
        // value() with a null default makes an absent key fail the string test instead of
        // throwing. It needs an object, so is_object() is tested first.
        if (read && stored.is_object() && stored.value("install_time", nlohmann::json()).is_string()) {
            installTime = stored["install_time"].get<std::string>();
            firstLaunch = false;
        }
        if (firstLaunch) {
            LUMO_LOG_ERROR("attribution: " + path.string() + " is unusable" + (read ? "" : " (" + read.reason + ")") +
                           "; counted as a new install");
            // Has to come before the write below, which puts a new file at the same path.
            storage::KeepAside(path);
        }
    }
    if (firstLaunch) {
        installTime = IsoUtcNow();
        // Later starts read this time back, so the install time stays that of the first launch.
        storage::WriteFileAtomic(path, nlohmann::json({{"install_time", installTime}}).dump() + "\n");
    }
    return nlohmann::json({{"af_status", "Organic"}, {"is_first_launch", firstLaunch}, {"install_time", installTime}})
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform::analytics
