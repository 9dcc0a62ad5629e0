#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/HierarchyOrder.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

void SyncTree(const Transform& t) {
    if (const auto* rect = dynamic_cast<const RectTransform*>(&t)) rect->Sync();
    for (int i = 0; i < t.childCount(); ++i) SyncTree(t.GetChild(i));
}

}  // namespace

Canvas* Canvas::Of(const GameObject& object) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent())
        for (Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    return parent == nullptr || Of(parent->gameObject()) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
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
    const Canvas* root = rootCanvas();
    return root->scaleFactor_;
}

float Canvas::referencePixelsPerUnit() const {
    const CanvasScaler* scaler = rootCanvas()->GetComponent<CanvasScaler>();
    return scaler ? scaler->referencePixelsPerUnit : 100.0f;
}

RectTransform* Canvas::rectTransform() const {
    auto* rect = dynamic_cast<RectTransform*>(&transform());
    if (rect == nullptr) {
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
    const Vector2 size{screen.x / scale, screen.y / scale};
    if (rect->anchorMin() != rect->anchorMax()) rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetSizeDelta(size);
}

void Canvas::Refresh() {
    RectTransform* rect = rectTransform();
    if (rect == nullptr) return;
    if (isRootCanvas()) FitToScreen();
    SyncTree(*rect);
    LayoutRebuilder::RebuildTree(*rect);
}

void Canvas::ForceUpdateCanvases() {
    // A root's refresh lays out the canvases nested in it too.
    for (Canvas* c : ComponentRegistry<Canvas>::Current())
        if (c->isRootCanvas()) c->Refresh();
}

std::vector<Canvas*> Canvas::SortingRootsInDrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* c : ComponentRegistry<Canvas>::Current())
        if (c->isSortingRoot()) roots.push_back(c);
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    keyed.reserve(roots.size());
    for (Canvas* c : roots) keyed.emplace_back(HierarchyPath(c->transform()), c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> ordered;
    for (auto& [path, c] : keyed) ordered.push_back(c);
    return ordered;
}

}  // namespace platform
