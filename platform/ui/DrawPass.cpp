#include "platform/ui/DrawPass.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/input/Camera.h"
#include "platform/input/Plane2D.h"
#include "platform/input/Screen.h"
#include "platform/render/IRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/input/ComponentRegistry.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SortingGroup.h"
#include "platform/ui/SortingLayer.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/UiPainter.h"

namespace platform {

namespace {

bool Drawable(const SpriteRenderer& r) { return r.sprite() && r.color().a > 0; }

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool HasEnabledMask(const GameObject& object) {
    return object.FindComponent<RectMask2D>([](const RectMask2D& m) { return m.enabled(); }) != nullptr;
}

class CanvasPainter : public CanvasVisitor {
public:
    CanvasPainter(UiPainter& p, std::vector<bool>& clipStack) : painter(p), clips(clipStack) { clips.clear(); }
    void Enter(GameObject& object) override {
        bool pushed = false;
        if (auto* rect = RectTransform::Of(&object.transform()); rect && HasEnabledMask(object)) {
            painter.renderer().PushClipRect(painter.BoundsOf(*rect, rect->rect()));
            pushed = true;
        }
        clips.push_back(pushed);
    }
    void Visit(Graphic& graphic) override {
        graphic.Draw(painter, CanvasGroup::Resolve(graphic.gameObject()).alpha);
    }
    void Leave(GameObject&) override {
        if (clips.back()) painter.renderer().PopClipRect();
        clips.pop_back();
    }
    UiPainter& painter;
    std::vector<bool>& clips;  // per object entered: it pushed a clip
};

// Masks above a canvas that sorts on its own still clip it, outermost first.
int PushMasksAbove(const Canvas& batch, UiPainter& painter, std::vector<const RectTransform*>& masks) {
    masks.clear();
    for (const Transform* t = batch.transform().parent(); t != nullptr; t = t->parent()) {
        const auto* rect = RectTransform::Of(t);
        if (rect != nullptr && HasEnabledMask(t->gameObject())) masks.push_back(rect);
    }
    for (auto it = masks.rbegin(); it != masks.rend(); ++it)
        painter.renderer().PushClipRect(painter.BoundsOf(**it, (*it)->rect()));
    return static_cast<int>(masks.size());
}

}  // namespace

void DrawPass::DrawFrame() {
    Canvas::ForceUpdateCanvases();
    const Camera* camera = Camera::main();
    renderer_->BeginFrame(camera ? camera->backgroundColor : Color::black());
    if (camera) DrawWorld(*camera);
    DrawCanvases();
    renderer_->EndFrame();
}

// Each renderer's sort key runs from the outermost sorting group down to the
// renderer itself (layer value, order, creation); keys compare as sequences.
// The lists are kept from frame to frame, so a steady frame allocates nothing.
//
// The groups above each renderer are looked up only when a renderer or group
// came or went or an object changed its parent. Otherwise last frame's order
// is the starting point: the keys are read again (layers and orders may have
// changed) and the list is sorted only when they are out of order.
void DrawPass::CollectEntries(const Engine& engine) {
    ComponentRegistry<SortingGroup>::Collect(engine, groups_);
    std::sort(groups_.begin(), groups_.end(), [](const SortingGroup* a, const SortingGroup* b) {
        if (&a->gameObject() != &b->gameObject()) return std::less<>()(&a->gameObject(), &b->gameObject());
        return a->serial() < b->serial();
    });
    groupObjects_.clear();
    for (const SortingGroup* g : groups_) groupObjects_.push_back(&g->gameObject());
    ComponentRegistry<SpriteRenderer>::Collect(engine, renderers_);
    // The groups of one object, in creation order.
    auto groupsOf = [&](const GameObject& object) {
        auto it = std::lower_bound(groupObjects_.begin(), groupObjects_.end(), &object, std::less<>());
        for (; it != groupObjects_.end() && *it == &object; ++it)
            groupRefs_.push_back(groups_[static_cast<std::size_t>(it - groupObjects_.begin())]);
    };
    groupRefs_.clear();
    entries_.clear();
    for (SpriteRenderer* r : renderers_) {
        const std::size_t first = groupRefs_.size();
        if (!groups_.empty()) {
            // Nearest object first, then the whole list turned round.
            for (const Transform* t = &r->gameObject().transform(); t != nullptr; t = t->parent())
                groupsOf(t->gameObject());
            std::reverse(groupRefs_.begin() + static_cast<std::ptrdiff_t>(first), groupRefs_.end());
        }
        entries_.push_back({r, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(groupRefs_.size() - first)});
    }
}

void DrawPass::SortWorld(const Engine& engine) {
    const std::uint64_t rendererVersion = ComponentRegistry<SpriteRenderer>::Version();
    const std::uint64_t groupVersion = ComponentRegistry<SortingGroup>::Version();
    const std::uint64_t hierarchyVersion = Transform::hierarchyVersion();
    const bool sameSet = sortedFor_ == &engine && rendererVersion == rendererVersion_ &&
                         groupVersion == groupVersion_ && hierarchyVersion == hierarchyVersion_;
    sortedFor_ = &engine;
    rendererVersion_ = rendererVersion;
    groupVersion_ = groupVersion;
    hierarchyVersion_ = hierarchyVersion;
    if (!sameSet) CollectEntries(engine);
    steps_.clear();
    items_.clear();
    // Layer values, kept for the next step (most share a layer).
    int layerId = 0, layerValue = SortingLayer::GetLayerValueFromID(0);
    auto layer = [&](int id) {
        if (id != layerId) {
            layerId = id;
            layerValue = SortingLayer::GetLayerValueFromID(id);
        }
        return layerValue;
    };
    drawn_.assign(entries_.size(), 0);
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const Entry& entry = entries_[e];
        SpriteRenderer* r = entry.renderer;
        if (!Drawable(*r)) continue;
        drawn_[e] = 1;
        const std::size_t first = steps_.size();
        const SortingGroup* const* refs = groupRefs_.data() + entry.firstGroup;
        for (std::uint32_t i = 0; i < entry.groupCount; ++i)
            steps_.push_back({layer(refs[i]->sortingLayerID), refs[i]->sortingOrder, refs[i]->serial()});
        steps_.push_back({layer(r->sortingLayerID), r->sortingOrder, r->serial()});
        items_.push_back({r, first, steps_.size() - first, e});
    }
    auto before = [this](const WorldItem& a, const WorldItem& b) {
        const SortStep* as = steps_.data() + a.first;
        const SortStep* bs = steps_.data() + b.first;
        return std::lexicographical_compare(as, as + a.count, bs, bs + b.count);
    };
    // Last frame's order is nearly right (a few sprites change order when
    // they lift or settle), so an insertion sort moves only those; a list
    // far out of order (a new set of renderers) is sorted whole. Keys end in
    // the creation serial, so no two are equal and both sorts agree.
    constexpr int kMaxInserted = 32;
    int inserted = 0;
    for (std::size_t i = 1; i < items_.size(); ++i) {
        if (!before(items_[i], items_[i - 1])) continue;
        if (++inserted > kMaxInserted) {
            std::sort(items_.begin(), items_.end(), before);
            break;
        }
        const WorldItem item = items_[i];
        std::size_t j = i;
        for (; j > 0 && before(item, items_[j - 1]); --j) items_[j] = items_[j - 1];
        items_[j] = item;
    }
    const bool moved = inserted > 0;
    // Unmoved, entries_ already lists the drawn renderers in draw order
    // (those with nothing to draw may sit between them, where they wait).
    if (!moved) return;
    // Next frame walks the renderers in this frame's draw order, those with
    // nothing to draw after them.
    entriesNext_.clear();
    for (const WorldItem& item : items_) entriesNext_.push_back(entries_[item.entry]);
    for (std::size_t e = 0; e < entries_.size(); ++e)
        if (!drawn_[e]) entriesNext_.push_back(entries_[e]);
    entries_.swap(entriesNext_);
}

void DrawPass::DrawWorld(const Camera& camera) {
    SortWorld(camera.gameObject().engine());
    const float sx = static_cast<float>(renderer_->width()) / static_cast<float>(Screen::width());
    const float sy = static_cast<float>(renderer_->height()) / static_cast<float>(Screen::height());
    const float ppu = camera.pixelsPerUnit();
    // Camera::WorldToScreenPoint with the camera's place read once.
    const Vector3 eye = camera.gameObject().transform().position();
    const float halfWidth = Screen::width() * 0.5f, halfHeight = Screen::height() * 0.5f;
    const float outputHeight = static_cast<float>(renderer_->height());
    for (const WorldItem& item : items_) {
        const SpriteRenderer* r = item.renderer;
        const render::Sprite& sprite = *r->sprite();
        // Kept on the transform while neither it nor anything above it moves.
        const Transform::WorldPose& pose = r->transform().worldPose();
        const Plane2D plane{{pose.origin.x, pose.origin.y}, {pose.axisX.x, pose.axisX.y}, {pose.axisY.x, pose.axisY.y}};
        const Rect local = r->localBounds();
        const Vector2 centre = plane.ToWorld({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
        const Vector2 screen{halfWidth + (centre.x - eye.x) * ppu, halfHeight + (centre.y - eye.y) * ppu};
        const float unitX = Length(plane.axisX) * ppu * sx, unitY = Length(plane.axisY) * ppu * sy;

        render::SpriteDraw draw;
        draw.color = r->color();
        draw.quad.center = {screen.x * sx, outputHeight - screen.y * sy};
        draw.quad.size = {local.width * unitX, local.height * unitY};
        draw.quad.rotation = plane.AngleDegrees();
        // A mirrored object is the picture turned by the x axis' angle and flipped vertically.
        draw.quad.flipX = r->flipX;
        draw.quad.flipY = r->flipY != plane.Mirrored();
        const float spritePpu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.0f;
        if (r->drawMode == SpriteRenderer::DrawMode::Sliced && !sprite.border.IsZero()) {
            draw.mode = render::SpriteDrawMode::Sliced;
            draw.borderScale = unitX / spritePpu;
        } else if (r->drawMode == SpriteRenderer::DrawMode::Tiled) {
            draw.mode = render::SpriteDrawMode::Tiled;
            const Vector2 tile = sprite.size();
            draw.tileSize = {tile.x * unitX, tile.y * unitY};
        }
        renderer_->DrawSprite(sprite, draw);
    }
}

void DrawPass::DrawCanvases() {
    UiPainter painter(*renderer_);
    Canvas::SortingRootsInDrawOrder(batches_);
    for (Canvas* batch : batches_) {
        const int masks = PushMasksAbove(*batch, painter, masks_);
        CanvasPainter visitor(painter, clips_);
        WalkCanvas(*batch, visitor);
        for (int i = 0; i < masks; ++i) renderer_->PopClipRect();
    }
}

int DrawPass::Install(Engine& engine, render::IRenderer& renderer) {
    auto pass = std::make_shared<DrawPass>(renderer);
    return engine.AddFrameHook(FrameStage::Render, [pass] { pass->DrawFrame(); });
}

}  // namespace platform
