#include "app/AppServices.h"

#include "platform/core/Clock.h"

namespace {

AppServices& Fallback() {
    static AppServices services;
    return services;
}

AppServices* g_services = nullptr;

}  // namespace

AppServices& AppServices::Get() { return g_services ? *g_services : Fallback(); }

void AppServices::Set(AppServices* services) { g_services = services; }

platform::DateTime AppServices::Time_PST_now() const {
    // Fixed UTC-8 without daylight saving: the device's UTC less eight hours.
    return platform::DateTime::SpecifyKind(platform::Clock::UtcNow().AddHours(-8), platform::DateTimeKind::Unspecified);
}
