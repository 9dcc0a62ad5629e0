/*
 * Stores a local position, Euler angles and scale per transform and derives world values along the
 * parent_ links. A point going up is scaled, turned and moved at each level; going down, the steps
 * are undone from the root. World poses are kept and checked by stamps when asked for, while the
 * setters report changes through PoseChanged. Parent and sibling changes also move the owning
 * pointers, since a game object is owned by its parent's children_ or, for a root, by its scene's
 * roots_.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Brings an angle into the range from 0 up to but not including 360: -90 gives 270 and 720 gives
// 0.
float NormalizeDegrees(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which must also become 0.
    if (a >= 360.0f) a = 0;
    return a + 0.0f;  // turns -0 into 0
}

// Exact at multiples of 90 degrees, so right-angle layouts stay exact.
void SinCos(float degrees, float& s, float& c) {
    float a = NormalizeDegrees(degrees);
    if (a == 0) { s = 0; c = 1; return; }
    if (a == 90) { s = 1; c = 0; return; }
    if (a == 180) { s = 0; c = -1; return; }
    if (a == 270) { s = -1; c = 0; return; }
    double r = static_cast<double>(a) * kPi / 180.0;
    s = static_cast<float>(std::sin(r));
    c = static_cast<float>(std::cos(r));
}

// Row-major 3x3 rotation.
struct Rotation {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // Applies z, then x, then y: R = Ry * Rx * Rz.
    static Rotation FromEuler(Vector3 e) {
        float sx, cx, sy, cy, sz, cz;
        SinCos(e.x, sx, cx);
        SinCos(e.y, sy, cy);
        SinCos(e.z, sz, cz);
        Rotation r;
        r.m[0][0] = cy * cz + sy * sx * sz;
        r.m[0][1] = -cy * sz + sy * sx * cz;
        r.m[0][2] = sy * cx;
        r.m[1][0] = cx * sz;
        r.m[1][1] = cx * cz;
        r.m[1][2] = -sx;
        r.m[2][0] = -sy * cz + cy * sx * sz;
        r.m[2][1] = sy * sz + cy * sx * cz;
        r.m[2][2] = cy * cx;
        return r;
    }

    // The product applies o first and this rotation second, so a parent's rotation goes on the
    // left of its child's.
    Rotation operator*(const Rotation& o) const {
        Rotation r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    // The transpose of a rotation is its inverse, which is how a parent's rotation is taken out of
    // a world rotation.
    Rotation Transposed() const {
        Rotation r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
        return r;
    }
    Vector3 ToEuler() const {
        // FromEuler puts -sin x in m[1][2]. Rounding can push it slightly past 1, where asin would
        // give NaN, hence the clamp.
        double sx = std::clamp(static_cast<double>(-m[1][2]), -1.0, 1.0);
        double x = std::asin(sx);
        double y, z;
        if (std::abs(sx) < 0.9999999) {
            y = std::atan2(m[0][2], m[2][2]);
            z = std::atan2(m[1][0], m[1][1]);
        } else {  // looking straight along y: fold the roll into y
            // Here cos x is about 0, so the entries used above vanish and y and z turn about the
            // same axis. For x = 90, y = 30, z = 10 the two entries hold sin 20 and cos 20, giving
            // y = 20 and z = 0, the same rotation.
            y = std::atan2(-m[2][0], m[0][0]);
            z = 0;
        }
        auto deg = [](double r) { return NormalizeDegrees(static_cast<float>(r * 180.0 / kPi)); };
        return {deg(x), deg(y), deg(z)};
    }
};

// The sines and cosines of a set of Euler angles, worked out once for the
// points one transform turns.
struct Turn {
    explicit Turn(Vector3 e) : e(e) {
        // Axes at 0 keep the member defaults of sine 0 and cosine 1, and Apply skips them.
        if (e.z != 0) SinCos(e.z, sz, cz);
        if (e.x != 0) SinCos(e.x, sx, cx);
        if (e.y != 0) SinCos(e.y, sy, cy);
    }
    // Rotates v by the angles (z, then x, then y), skipping zero axes.
    Vector3 Apply(Vector3 v) const {
        if (e.z != 0) v = {cz * v.x - sz * v.y, sz * v.x + cz * v.y, v.z};
        if (e.x != 0) v = {v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z};
        if (e.y != 0) v = {cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
        return v;
    }
    Vector3 e;
    float sz = 0, cz = 1, sx = 0, cx = 1, sy = 0, cy = 1;
};

Vector3 Rotate(Vector3 e, Vector3 v) { return Turn(e).Apply(v); }

// The inverse of Rotate: y, then x, then z, each turned back.
Vector3 Unrotate(Vector3 e, Vector3 v) {
    float s, c;
    if (e.y != 0) {
        SinCos(-e.y, s, c);
        v = {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    }
    if (e.x != 0) {
        SinCos(-e.x, s, c);
        v = {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    }
    if (e.z != 0) {
        SinCos(-e.z, s, c);
        v = {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    }
    return v;
}

// An axis scaled to 0 has no inverse; answering 0 keeps infinity and NaN out of positions and
// scales.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }

// Climbs from t to the root, multiplying each level on the left. Null gives the identity, and
// scale plays no part.
Rotation WorldRotation(const Transform* t) {
    Rotation r;
    for (; t != nullptr; t = t->parent()) r = Rotation::FromEuler(t->localEulerAngles()) * r;
    return r;
}

}  // namespace

std::uint64_t& Transform::HierarchyCounter() {
    static std::uint64_t counter = 0;
    return counter;
}

// A stamp of 0 means no pose has been worked out. The parent is asked first, so a change higher up
// reaches this level: if the parent recomputes and its stamp goes from 7 to 12, the 7 remembered
// here no longer matches and this pose is rebuilt too.
const Transform::WorldPose& Transform::worldPose() const {
    if (parent_ == nullptr) {
        if (poseStamp_ == 0) ComputeWorldPose(nullptr);
        return pose_;
    }
    const WorldPose& above = parent_->worldPose();
    if (poseStamp_ == 0 || parentStamp_ != parent_->poseStamp_) ComputeWorldPose(&above);
    return pose_;
}

void Transform::ComputeWorldPose(const WorldPose* above) const {
    // One counter serves all transforms and is raised before use, so a stamp is never 0 and two
    // poses do not share one. A new parent's stamp therefore cannot match the old one by chance.
    static std::uint64_t stamps = 0;
    if (!localStepKept_) {
        // The origin and the tips of the three unit axes, carried through this level only,
        // describe the whole local step. It is kept separately so that a change in an ancestor
        // alone does not repeat the trigonometry.
        Vector3 unit[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        TransformPoints(unit, 4, parent_);
        std::copy(unit, unit + 4, localStep_);
        localStepKept_ = true;
    }
    Vector3 basis[4] = {localStep_[0], localStep_[1], localStep_[2], localStep_[3]};
    if (above != nullptr)
        for (Vector3& p : basis) p = above->Apply(p);
    // Subtracting the moved origin leaves the axes. A root at (5, 0, 0) with scale 2 sends the x
    // tip to (7, 0, 0), so its x axis is (2, 0, 0).
    pose_ = {basis[0], basis[1] - basis[0], basis[2] - basis[0], basis[3] - basis[0]};
    poseStamp_ = ++stamps;
    parentStamp_ = parent_ != nullptr ? parent_->poseStamp_ : 0;
}

// Only the local pose is copied. The parent, children, game object and kept pose belong to the
// original's place in the hierarchy and are not carried over.
Transform::Transform(const Transform& other)
    : localPosition_(other.localPosition_), localEuler_(other.localEuler_), localScale_(other.localScale_) {}

Transform::~Transform() = default;

std::unique_ptr<Transform> Transform::Clone() const {
    return std::unique_ptr<Transform>(new Transform(*this));
}

Vector3 Transform::localEulerAngles() const {
    return {NormalizeDegrees(localEuler_.x), NormalizeDegrees(localEuler_.y),
            NormalizeDegrees(localEuler_.z)};
}

// The order is scale, rotation, translation. With scale 2, z = 90 and position (5, 0, 0), the
// point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
Vector3 Transform::ApplyLocal(Vector3 p) const {
    Vector3 scaled{p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
    return localPosition_ + Rotate(localEuler_, scaled);
}

// Undoes ApplyLocal in reverse order: (5, 2, 0) in that example goes back through (0, 2, 0) and
// (2, 0, 0) to (1, 0, 0).
Vector3 Transform::InverseApplyLocal(Vector3 p) const {
    Vector3 r = Unrotate(localEuler_, p - localPosition_);
    return {SafeDivide(r.x, localScale_.x), SafeDivide(r.y, localScale_.y),
            SafeDivide(r.z, localScale_.z)};
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = local;
    for (const Transform* t = this; t != nullptr; t = t->parent_) p = t->ApplyLocal(p);
    return p;
}

// Transforms the points in place, level by level, stopping before above; null carries them to
// world space. Each level's sines and cosines are worked out once for the whole batch.
void Transform::TransformPoints(Vector3* points, int count, const Transform* above) const {
    for (const Transform* t = this; t != nullptr && t != above; t = t->parent_) {
        const Turn turn(t->localEuler_);
        const Vector3 s = t->localScale_;
        for (int i = 0; i < count; ++i) {
            const Vector3 p = points[i];
            points[i] = t->localPosition_ + turn.Apply({p.x * s.x, p.y * s.y, p.z * s.z});
        }
    }
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undo the root first, then each level down to this one.
    return InverseApplyLocal(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    PoseChanged();
}

// Tests the stored angles, not normalized ones, so an x of 360 counts as a turn and sends callers
// to the matrix route.
bool Transform::ZOnlyChain() const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t->localEuler_.x != 0 || t->localEuler_.y != 0) return false;
    return true;
}

Vector3 Transform::eulerAngles() const {
    // Turns about z alone simply add up, which avoids the rounding of a matrix round trip: 200
    // under 200 gives 400, normalized to 40.
    if (ZOnlyChain()) {
        float z = 0;
        for (const Transform* t = this; t != nullptr; t = t->parent_) z += t->localEuler_.z;
        return {0, 0, NormalizeDegrees(z)};
    }
    return WorldRotation(this).ToEuler();
}

void Transform::SetEulerAngles(Vector3 world) {
    PoseChanged();
    if (parent_ == nullptr) {
        localEuler_ = world;
        return;
    }
    if (world.x == 0 && world.y == 0 && parent_->ZOnlyChain()) {
        float parentZ = 0;
        for (const Transform* t = parent_; t != nullptr; t = t->parent_) parentZ += t->localEuler_.z;
        // Under a parent at 30, a world angle of 10 needs a local one of -20, stored as 340.
        localEuler_ = {0, 0, NormalizeDegrees(world.z - parentZ)};
        return;
    }
    // World is parent times local, so local is the parent's inverse times world.
    Rotation local = WorldRotation(parent_).Transposed() * Rotation::FromEuler(world);
    localEuler_ = local.ToEuler();
}

// Multiplies scales axis by axis without regard to rotation, so below a turned parent with unequal
// scales the result is only an approximation.
Vector3 Transform::lossyScale() const {
    Vector3 s = Vector3::one();
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        s = {s.x * t->localScale_.x, s.y * t->localScale_.y, s.z * t->localScale_.z};
    return s;
}

Transform& Transform::GetChild(int index) const {
    // A negative index becomes a huge unsigned value, so at() throws std::out_of_range for it just
    // as for one past the end.
    return children_.at(static_cast<std::size_t>(index))->transform();
}

// Follows a path such as "a/b" one level of direct children at a time. The first child with a
// matching name is taken, with no return to a later sibling of the same name if the rest of the
// path fails.
Transform* Transform::Find(std::string_view name) const {
    const Transform* at = this;
    while (at != nullptr) {
        std::size_t slash = name.find('/');
        std::string_view part = name.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        }
        if (slash == std::string_view::npos) return const_cast<Transform*>(next);
        name.remove_prefix(slash + 1);
        at = next;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// A root must have a scene here; callers that may meet an object without one test for that first.
std::vector<std::unique_ptr<GameObject>>& Transform::OwnerList() const {
    if (parent_ != nullptr) return parent_->children_;
    return gameObject_->scene_->roots_;
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr && gameObject_->scene_ == nullptr) return 0;
    const auto& list = OwnerList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == gameObject_) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr && gameObject_->scene_ == nullptr) return;
    auto& list = OwnerList();
    int from = GetSiblingIndex();
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto first = list.begin();
    // The rotation shifts only the siblings between the two places and keeps their order: moving A
    // from 0 to 2 in A B C D gives B C A D.
    if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
    else std::rotate(first + to, first + from, first + from + 1);
}

void Transform::SetAsLastSibling() {
    if (parent_ == nullptr && gameObject_->scene_ == nullptr) return;
    SetSiblingIndex(static_cast<int>(OwnerList().size()) - 1);
}

// Hands ownership to the caller, who must put the pointer in another list or the object is freed.
// The object must be in its owner list.
std::unique_ptr<GameObject> Transform::DetachFromOwner() {
    auto& list = OwnerList();
    auto it = std::find_if(list.begin(), list.end(),
                           [this](const auto& o) { return o.get() == gameObject_; });
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    return self;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf also counts the transform itself, so parenting to itself is refused too. Either
    // case would close a loop and make the walks up parent_ endless.
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        LUMO_LOG_ERROR("SetParent: '" + gameObject_->name() + "' cannot be put under its own child '" +
                       newParent->gameObject().name() + "'");
        return;
    }
    Scene* scene = newParent ? newParent->gameObject_->scene_ : gameObject_->scene_;
    if (scene == nullptr && newParent == nullptr) return;  // a copy still being built

    // World values are read now because they depend on the old parent chain, which is about to be
    // replaced.
    Vector3 worldPos = position();
    Rotation worldRot = WorldRotation(this);
    Vector3 worldEuler = eulerAngles();
    bool zOnly = ZOnlyChain();
    Vector3 worldScale = lossyScale();

    // Must come before parent_ changes, since OwnerList uses parent_ to find the list that holds
    // the object.
    std::unique_ptr<GameObject> self = DetachFromOwner();
    parent_ = newParent;
    ++HierarchyCounter();
    // Under its new parent the kept poses of this subtree no longer hold.
    PoseChanged();
    if (newParent) newParent->children_.push_back(std::move(self));
    else scene->roots_.push_back(std::move(self));
    if (gameObject_->scene_ != scene) gameObject_->SetSceneRecursive(scene);

    if (worldPositionStays) {
        if (parent_ == nullptr) {
            localPosition_ = worldPos;
            localEuler_ = worldEuler;
            localScale_ = worldScale;
        } else {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            // When both chains turn only about z, the angles are subtracted directly; otherwise
            // the saved matrix is used, which avoids going through Euler angles twice.
            if (zOnly && parent_->ZOnlyChain()) {
                SetEulerAngles(worldEuler);
            } else {
                localEuler_ = (WorldRotation(parent_).Transposed() * worldRot).ToEuler();
            }
            Vector3 ps = parent_->lossyScale();
            // A world scale of 6 under a parent scale of 2 becomes a local 3.
            localScale_ = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                           SafeDivide(worldScale.z, ps.z)};
        }
    }
    // Called last, once parent, scene, owner list and local pose are all settled, so code reacting
    // to the move sees the final state.
    OnTransformParentChanged();
    gameObject_->RefreshActive();
}

}  // namespace platform
