/*
 * Keeps canvases fitted to the screen, laid out and sorted for drawing. Refresh fits a root
 * canvas, syncs rects and rebuilds the layout, in that order; ForceUpdateCanvases does this for
 * the root canvases of the current engine. Lookups climb the parents through Of, which sees
 * enabled canvases only, so disabling an outer canvas can make a nested one a root. The static
 * buffers serve both the updating and the sorting calls and keep their storage between frames.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/HierarchyOrder.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// Goes down through plain Transforms as well, because a RectTransform may sit below one.
void SyncTree(const Transform& t) {
    if (const auto* rect = RectTransform::Of(&t)) rect->Sync();
    for (int i = 0; i < t.childCount(); ++i) SyncTree(t.GetChild(i));
}

// The sorting roots with their hierarchy paths, kept between calls so that
// a frame's sort allocates nothing.
struct RootKey {
    Canvas* canvas;
    // Offsets rather than pointers, since paths may move in memory while later canvases append to
    // it.
    std::size_t first, count;  // its path: paths[first, first + count)
};
struct RootBuffers {
    std::vector<Canvas*> all;
    std::vector<RootKey> keys;
    std::vector<int> paths;
};
RootBuffers& Buffers() {
    static RootBuffers buffers;
    return buffers;
}

}  // namespace

Canvas* Canvas::Of(const GameObject& object) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent())
        if (Canvas* c = t->gameObject().FindComponent<Canvas>([](const Canvas& c) { return c.enabled(); })) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    return parent == nullptr || Of(parent->gameObject()) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    // A canvas that is not a root has a parent and an enabled canvas above it, so the climb cannot
    // meet null.
    const Canvas* root = this;
    while (!root->isRootCanvas()) root = Of(root->transform().parent()->gameObject());
    return const_cast<Canvas*>(root);
}

int Canvas::effectiveSortingOrder() const {
    const Canvas* c = this;
    while (!c->isSortingRoot()) c = Of(c->transform().parent()->gameObject());
    return c->sortingOrder;
}

float Canvas::scaleFactor() const {
    // FitToScreen stores the scale on root canvases only, so a nested canvas must ask its root.
    const Canvas* root = rootCanvas();
    return root->scaleFactor_;
}

float Canvas::referencePixelsPerUnit() const {
    const CanvasScaler* scaler = rootCanvas()->GetComponent<CanvasScaler>();
    return scaler ? scaler->referencePixelsPerUnit : 100.0f;
}

RectTransform* Canvas::rectTransform() const {
    auto* rect = RectTransform::Of(&transform());
    if (rect == nullptr) {
        // Shared by all canvases, so the error is logged once per run, for the first canvas found
        // without a rect.
        static bool warned = false;
        if (!warned) LUMO_LOG_ERROR("Canvas: '" + gameObject().name() + "' has no RectTransform");
        warned = true;
    }
    return rect;
}

void Canvas::OnEnable() {
    ComponentRegistry<Canvas>::Add(*this);
    Refresh();
}

void Canvas::FitToScreen() {
    RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    const float scale = scaler && scaler->enabled() ? scaler->ComputeScaleFactor(screen) : 1.0f;
    scaleFactor_ = scale;
    const Vector3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
    if (rect->position() != centre) rect->SetPosition(centre);
    if (rect->eulerAngles() != Vector3::zero()) rect->SetEulerAngles(Vector3::zero());
    const Vector3 scale3{scale, scale, 1};
    if (rect->localScale() != scale3) rect->SetLocalScale(scale3);
    if (rect->pivot() != Vector2{0.5f, 0.5f}) rect->SetPivot({0.5f, 0.5f});
    // At 1920 x 1080 with scale 2 the rect is 960 x 540 units, which the local scale brings back
    // to the full screen size.
    const Vector2 size{screen.x / scale, screen.y / scale};
    if (rect->anchorMin() != rect->anchorMax()) rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta(size);
}

void Canvas::Refresh() {
    RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    // Fitted first, so that the layout below works from the new size.
    if (isRootCanvas()) FitToScreen();
    if (RectTransform::unsyncedCount() > 0) SyncTree(*rect);
    LayoutRebuilder::RebuildTree(*rect);
}

void Canvas::ForceUpdateCanvases() {
    const Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) return;
    // A root's refresh lays out the canvases nested in it too. In creation
    // order, and listed first: a refresh may enable or disable canvases.
    std::vector<Canvas*> canvases;
    std::vector<Canvas*>& all = Buffers().all;
    // The local list takes over the shared storage, so a nested call during a refresh cannot alter
    // the list being walked; the last swap gives the storage back.
    all.swap(canvases);
    ComponentRegistry<Canvas>::Collect(*engine, canvases);
    std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->serial() < b->serial(); });
    // Root status is asked just before each refresh, as an earlier one may have changed it.
    for (Canvas* c : canvases)
        if (c->isRootCanvas()) c->Refresh();
    canvases.swap(all);
}

std::vector<Canvas*> Canvas::SortingRootsInDrawOrder() {
    std::vector<Canvas*> ordered;
    SortingRootsInDrawOrder(ordered);
    return ordered;
}

void Canvas::SortingRootsInDrawOrder(std::vector<Canvas*>& out) {
    out.clear();
    const Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) return;
    RootBuffers& buffers = Buffers();
    std::vector<RootKey>& keys = buffers.keys;
    std::vector<int>& paths = buffers.paths;
    keys.clear();
    paths.clear();
    ComponentRegistry<Canvas>::Collect(*engine, out);
    for (Canvas* c : out) {
        if (!c->isSortingRoot()) continue;
        const std::size_t first = paths.size();
        AppendHierarchyPath(c->transform(), paths);
        keys.push_back({c, first, paths.size() - first});
    }
    // By order, then hierarchy; two canvases on one object by creation.
    std::sort(keys.begin(), keys.end(), [&paths](const RootKey& a, const RootKey& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        const int* pa = paths.data() + a.first;
        const int* pb = paths.data() + b.first;
        // A path that is a prefix of another sorts first, so {0, 2} comes before {0, 2, 1}, and
        // that before {0, 3}.
        if (std::lexicographical_compare(pa, pa + a.count, pb, pb + b.count)) return true;
        if (std::lexicographical_compare(pb, pb + b.count, pa, pa + a.count)) return false;
        return a.canvas->serial() < b.canvas->serial();
    });
    // out served as the list of collected canvases until here and now takes the sorted result.
    out.clear();
    for (const RootKey& key : keys) out.push_back(key.canvas);
}

}  // namespace platform
