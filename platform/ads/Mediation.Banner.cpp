/*
 * Keeps each banner's load apart from what it displays: a load is either idle or running, while
 * loaded and visible are separate flags. A banner can therefore refresh while its current ad stays
 * on screen. An impression is queued when both flags come together, either by showing a loaded
 * banner or by finishing a load for a visible one. Taps and impressions reach the listener on a
 * later Update.
 */
#include "platform/ads/Mediation.h"

#include "platform/core/Log.h"

namespace platform::ads {

void Mediation::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    // Creating an existing id hides and repositions it, but keeps its loaded ad and any load under
    // way.
    BannerUnit& banner = banners_[std::string(adUnitId)];
    banner.state.position = position;
    banner.state.visible = false;
    LoadBanner(adUnitId);
}

void Mediation::LoadBanner(std::string_view adUnitId) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end()) {
        LUMO_LOG_ERROR("ads: load of a banner that was never created");
        return;
    }
    if (it->second.load.state == UnitState::Loading) return;
    if (!initialised_) {
        // The id is copied because the caller's view may be gone on delivery. The load stays idle,
        // so it can be tried again after initialising.
        Queue([this, id = std::string(adUnitId)] {
            if (bannerListener_.onLoadFailed)
                bannerListener_.onLoadFailed(id, AdError{ErrorCode::NotInitialised, "the SDK is not initialised"});
        });
        return;
    }
    StartLoad(it->second.load);
}

void Mediation::CompleteBannerLoads(int64_t now) {
    // Results are collected first and reported afterwards, since a listener may create or destroy
    // banners and upset a walk over the map.
    std::vector<std::pair<std::string, bool>> done;
    for (auto& [id, banner] : banners_) {
        Unit& load = banner.load;
        if (load.state != UnitState::Loading || load.dueMillis > now) continue;
        // Idle before the listener runs, so a retry from onLoadFailed starts a new load instead of
        // being ignored.
        load.state = UnitState::Idle;
        // A failed refresh keeps the ad already loaded.
        if (load.willFill) banner.state.loaded = true;
        done.emplace_back(id, load.willFill);
    }
    for (const auto& [id, filled] : done) {
        if (!filled) {
            if (bannerListener_.onLoadFailed) bannerListener_.onLoadFailed(id, AdError{ErrorCode::NoFill, "no fill"});
            continue;
        }
        if (bannerListener_.onLoaded) bannerListener_.onLoaded(Info(AdFormat::Banner, id, {}));
        // Looked up afresh, as onLoaded may have destroyed or hidden the banner.
        auto it = banners_.find(id);
        if (it != banners_.end() && it->second.state.visible) QueueBannerImpression(id);
    }
}

void Mediation::ShowBanner(std::string_view adUnitId) {
    auto it = banners_.find(adUnitId);
    // Showing a visible banner again queues no second impression.
    if (it == banners_.end() || it->second.state.visible) return;
    it->second.state.visible = true;
    // If nothing is loaded yet, CompleteBannerLoads queues the impression when the ad arrives.
    if (it->second.state.loaded) QueueBannerImpression(it->first);
}

void Mediation::HideBanner(std::string_view adUnitId) {
    // The loaded ad is kept, so the next show needs no new load.
    if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.state.visible = false;
}

void Mediation::SetBannerPosition(std::string_view adUnitId, BannerPosition position) {
    if (auto it = banners_.find(adUnitId); it != banners_.end()) it->second.state.position = position;
}

void Mediation::DestroyBanner(std::string_view adUnitId) {
    // A load still running vanishes with the banner and reports nothing.
    if (auto it = banners_.find(adUnitId); it != banners_.end()) banners_.erase(it);
}

std::optional<Mediation::BannerState> Mediation::Banner(std::string_view adUnitId) const {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end()) return std::nullopt;
    return it->second.state;
}

std::vector<std::pair<std::string, Mediation::BannerState>> Mediation::VisibleBanners() const {
    std::vector<std::pair<std::string, BannerState>> shown;
    for (const auto& [id, unit] : banners_)
        if (unit.state.visible && unit.state.loaded) shown.emplace_back(id, unit.state);
    return shown;
}

bool Mediation::ClickBanner(std::string_view adUnitId) {
    auto it = banners_.find(adUnitId);
    if (it == banners_.end() || !it->second.state.visible || !it->second.state.loaded) return false;
    // Unlike an impression, a tap is reported even if the banner is hidden before delivery.
    Queue([this, info = Info(AdFormat::Banner, adUnitId, {})] {
        if (bannerListener_.onClicked) bannerListener_.onClicked(info);
    });
    return true;
}

void Mediation::QueueBannerImpression(const std::string& adUnitId) {
    // Paid only if the banner is still on screen when the frame comes.
    Queue([this, info = Info(AdFormat::Banner, adUnitId, {})] {
        auto it = banners_.find(info.adUnitId);
        if (it == banners_.end() || !it->second.state.visible || !it->second.state.loaded) return;
        if (bannerListener_.onRevenuePaid) bannerListener_.onRevenuePaid(info);
    });
}

}  // namespace platform::ads
