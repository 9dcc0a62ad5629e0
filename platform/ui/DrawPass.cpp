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

class CanvasPainter : public CanvasVisitor {
public:
    explicit CanvasPainter(UiPainter& p) : painter(p) {}
    void Enter(GameObject& object) override {
        bool pushed = false;
        if (auto* rect = dynamic_cast<RectTransform*>(&object.transform()))
            for (RectMask2D* mask : object.GetComponents<RectMask2D>())
                if (mask->enabled() && !pushed) {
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
    std::vector<bool> clips;
};

// Masks above a canvas that sorts on its own still clip it.
int PushMasksAbove(const Canvas& batch, UiPainter& painter) {
    std::vector<const RectTransform*> masks;
    for (const Transform* t = batch.transform().parent(); t != nullptr; t = t->parent()) {
        const auto* rect = dynamic_cast<const RectTransform*>(t);
        if (rect == nullptr) continue;
        for (RectMask2D* m : t->gameObject().GetComponents<RectMask2D>())
            if (m->enabled()) {
                masks.push_back(rect);
                break;
            }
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
// While no renderer or group has come or gone, last frame's order is the
// starting point: the keys are worked out again (layers, orders and groups may
// have changed) and the list is sorted only when they are out of order.
void DrawPass::SortWorld(const Engine& engine) {
    const std::uint64_t rendererVersion = ComponentRegistry<SpriteRenderer>::Version();
    const std::uint64_t groupVersion = ComponentRegistry<SortingGroup>::Version();
    const bool sameSet = sortedFor_ == &engine && rendererVersion == rendererVersion_ && groupVersion == groupVersion_;
    sortedFor_ = &engine;
    rendererVersion_ = rendererVersion;
    groupVersion_ = groupVersion;
    if (!sameSet) {
        ComponentRegistry<SortingGroup>::Collect(engine, groups_);
        std::sort(groups_.begin(), groups_.end(), [](const SortingGroup* a, const SortingGroup* b) {
            if (&a->gameObject() != &b->gameObject()) return std::less<>()(&a->gameObject(), &b->gameObject());
            return a->serial() < b->serial();
        });
        groupObjects_.clear();
        for (const SortingGroup* g : groups_) groupObjects_.push_back(&g->gameObject());
        ComponentRegistry<SpriteRenderer>::Collect(engine, renderers_);
    }
    steps_.clear();
    items_.clear();
    // Layer values and the groups above a parent, kept for the next renderer
    // (a card's sprites come one after another).
    int layerId = 0, layerValue = SortingLayer::GetLayerValueFromID(0);
    auto layer = [&](int id) {
        if (id != layerId) {
            layerId = id;
            layerValue = SortingLayer::GetLayerValueFromID(id);
        }
        return layerValue;
    };
    auto groupsOf = [&](const GameObject& object, std::vector<SortStep>& out) {
        auto it = std::lower_bound(groupObjects_.begin(), groupObjects_.end(), &object, std::less<>());
        for (; it != groupObjects_.end() && *it == &object; ++it) {
            const SortingGroup& g = *groups_[static_cast<std::size_t>(it - groupObjects_.begin())];
            out.push_back({layer(g.sortingLayerID), g.sortingOrder, g.serial()});
        }
    };
    const Transform* stepsParent = nullptr;
    bool haveParentSteps = false;
    for (SpriteRenderer* r : renderers_) {
        if (!Drawable(*r)) continue;
        const std::size_t first = steps_.size();
        steps_.push_back({layer(r->sortingLayerID), r->sortingOrder, r->serial()});
        if (!groups_.empty()) {
            groupsOf(r->gameObject(), steps_);
            const Transform* parent = r->transform().parent();
            if (!haveParentSteps || parent != stepsParent) {
                stepsParent = parent;
                haveParentSteps = true;
                parentSteps_.clear();
                for (const Transform* t = parent; t != nullptr; t = t->parent()) groupsOf(t->gameObject(), parentSteps_);
            }
            steps_.insert(steps_.end(), parentSteps_.begin(), parentSteps_.end());
        }
        std::reverse(steps_.begin() + static_cast<std::ptrdiff_t>(first), steps_.end());
        items_.push_back({r, first, steps_.size() - first});
    }
    auto before = [this](const WorldItem& a, const WorldItem& b) {
        const SortStep* as = steps_.data() + a.first;
        const SortStep* bs = steps_.data() + b.first;
        return std::lexicographical_compare(as, as + a.count, bs, bs + b.count);
    };
    if (!std::is_sorted(items_.begin(), items_.end(), before)) std::sort(items_.begin(), items_.end(), before);
    // Next frame walks the renderers in this frame's draw order, those with
    // nothing to draw after them.
    std::partition(renderers_.begin(), renderers_.end(), [](const SpriteRenderer* r) { return Drawable(*r); });
    for (std::size_t i = 0; i < items_.size(); ++i) renderers_[i] = items_[i].renderer;
}

// Sprites of one card and the cards of one pile share their parents: the
// world pose of a parent is worked out once a frame, from its own parent's.
const DrawPass::Pose& DrawPass::PoseOf(const Transform& t) {
    // A small ring of the latest poses, searched from the newest: the next
    // sprite is most likely under the same parent, or its parent's parent.
    constexpr std::size_t kRing = std::tuple_size_v<decltype(poses_)>;
    for (std::size_t n = 0, i = poseNext_; n < poseCount_; ++n) {
        i = (i + kRing - 1) % kRing;
        if (poses_[i].transform == &t) return poses_[i];
    }
    Vector3 basis[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Transform* parent = t.parent();
    t.TransformPoints(basis, 4, parent);
    if (parent != nullptr) {
        const Pose& above = PoseOf(*parent);
        for (Vector3& p : basis) p = above.Apply(p);
    }
    Pose& pose = poses_[poseNext_];
    pose = {&t, basis[0], basis[1] - basis[0], basis[2] - basis[0], basis[3] - basis[0]};
    poseNext_ = (poseNext_ + 1) % kRing;
    poseCount_ = std::min(poseCount_ + 1, kRing);
    return pose;
}

void DrawPass::DrawWorld(const Camera& camera) {
    SortWorld(camera.gameObject().engine());
    const float sx = static_cast<float>(renderer_->width()) / static_cast<float>(Screen::width());
    const float sy = static_cast<float>(renderer_->height()) / static_cast<float>(Screen::height());
    const float ppu = camera.pixelsPerUnit();
    poseCount_ = 0;
    for (const WorldItem& item : items_) {
        const SpriteRenderer* r = item.renderer;
        const render::Sprite& sprite = *r->sprite();
        const Transform* parent = r->transform().parent();
        Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        r->transform().TransformPoints(points, 3, parent);
        if (parent != nullptr) {
            const Pose& pose = PoseOf(*parent);
            for (Vector3& p : points) p = pose.Apply(p);
        }
        const Plane2D plane{{points[0].x, points[0].y},
                            {points[1].x - points[0].x, points[1].y - points[0].y},
                            {points[2].x - points[0].x, points[2].y - points[0].y}};
        const Rect local = r->localBounds();
        const Vector2 centre = plane.ToWorld({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
        const Vector3 screen = camera.WorldToScreenPoint({centre.x, centre.y, 0});
        const float unitX = Length(plane.axisX) * ppu * sx, unitY = Length(plane.axisY) * ppu * sy;

        render::SpriteDraw draw;
        draw.color = r->color();
        draw.quad.center = {screen.x * sx, static_cast<float>(renderer_->height()) - screen.y * sy};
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
    for (Canvas* batch : Canvas::SortingRootsInDrawOrder()) {
        const int masks = PushMasksAbove(*batch, painter);
        CanvasPainter visitor(painter);
        WalkCanvas(*batch, visitor);
        for (int i = 0; i < masks; ++i) renderer_->PopClipRect();
    }
}

int DrawPass::Install(Engine& engine, render::IRenderer& renderer) {
    auto pass = std::make_shared<DrawPass>(renderer);
    return engine.AddFrameHook(FrameStage::Render, [pass] { pass->DrawFrame(); });
}

}  // namespace platform
