#include "platform/ui/DrawPass.h"

#include <algorithm>
#include <cmath>
#include <tuple>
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

using SortStep = std::tuple<int, int, std::uint64_t>;  // layer value, order, creation

// From the outermost sorting group down to the renderer itself.
std::vector<SortStep> SortKey(const SpriteRenderer& r) {
    std::vector<SortStep> key;
    key.emplace_back(SortingLayer::GetLayerValueFromID(r.sortingLayerID), r.sortingOrder, r.serial());
    for (const Transform* t = &r.transform(); t != nullptr; t = t->parent())
        for (const SortingGroup* g : t->gameObject().GetComponents<SortingGroup>())
            if (g->isActiveAndEnabled())
                key.emplace_back(SortingLayer::GetLayerValueFromID(g->sortingLayerID), g->sortingOrder, g->serial());
    std::reverse(key.begin(), key.end());
    return key;
}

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

void DrawPass::DrawWorld(const Camera& camera) {
    std::vector<std::pair<std::vector<SortStep>, SpriteRenderer*>> items;
    for (SpriteRenderer* r : SpriteRenderer::All())
        if (r->sprite() && r->color().a > 0) items.emplace_back(SortKey(*r), r);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const float sx = static_cast<float>(renderer_->width()) / static_cast<float>(Screen::width());
    const float sy = static_cast<float>(renderer_->height()) / static_cast<float>(Screen::height());
    const float ppu = camera.pixelsPerUnit();
    for (const auto& [key, r] : items) {
        const render::Sprite& sprite = *r->sprite();
        const Plane2D plane = Plane2D::Of(r->transform());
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
