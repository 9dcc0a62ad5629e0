#pragma once
// Position, rotation and scale of a GameObject, and its place in the hierarchy.
//
// Local values are relative to the parent; world values are computed through
// the parents on every read, so a parent's move is seen at once. The draw
// pass reads worldPose() instead, which is kept until this transform or one
// above it changes. Rotation is kept as Euler angles in degrees, applied z first, then x,
// then y. Angles read back are per axis in [0, 360); an angle set is kept as
// given (a full-turn spin to 720 stays 720 internally and reads as 0).
//
// The transform owns its children (in sibling order); a root's owner is its
// scene. Derived transforms (the UI's RectTransform) add layout data and
// override Clone so that copies keep it.

#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;
class Scene;

class Transform {
public:
    Transform() = default;
    virtual ~Transform();
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    // Local pose.
    Vector3 localPosition() const { return localPosition_; }
    // Setting a value it already has (bit for bit) keeps the kept poses.
    void SetLocalPosition(Vector3 p) {
        if (!SameBits(p, localPosition_)) PoseChanged();
        localPosition_ = p;
    }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees) {
        if (!SameBits(degrees, localEuler_)) PoseChanged();
        localEuler_ = degrees;
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        if (!SameBits(s, localScale_)) PoseChanged();
        localScale_ = s;
    }

    // World pose.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 worldDegrees);
    // Product of the scales up the hierarchy (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;

    // Local point of this transform -> world point, and back.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // TransformPoint for several points at once (one walk up the hierarchy);
    // with `above`, only up to that ancestor's local space (its own pose and
    // those above it are left out).
    void TransformPoints(Vector3* points, int count, const Transform* above = nullptr) const;

    // Where the local origin and the unit steps land in the world: the same
    // figures as TransformPoints of those four points up to the parent, then
    // the parent's pose applied. Worked out on the first read after this
    // transform or one above it changed, and kept until the next change: a
    // read checks the kept poses up the hierarchy (each names the parent's
    // pose it was worked out from), so a change costs nothing below it.
    struct WorldPose {
        Vector3 origin, axisX, axisY, axisZ;
        Vector3 Apply(Vector3 p) const { return origin + axisX * p.x + axisY * p.y + axisZ * p.z; }
    };
    const WorldPose& worldPose() const;
    // Grows whenever any transform changes its parent: while it stays the
    // same, every transform has the ancestors it had.
    static std::uint64_t hierarchyVersion() { return HierarchyCounter(); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default; with worldPositionStays false the local
    // values are kept and the world pose follows the new parent. Null makes the
    // object a root of the scene it is in. A parent inside this object's own
    // subtree is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const;
    // A direct child by name, or a path of names separated by '/'; inactive
    // children are found too. Null when there is none.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    // Position among the siblings (the scene's roots for a root).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // A copy of the pose and of any derived layout data, without hierarchy.
    virtual std::unique_ptr<Transform> Clone() const;

    // The UI's RectTransform (which sets this), told apart without a cast.
    bool isRectTransform() const { return isRect_; }

protected:
    // Copies the local pose only; used by Clone.
    Transform(const Transform& other);
    // Called after the parent changed (the new parent is already in place).
    virtual void OnTransformParentChanged() {}

    bool isRect_ = false;

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;
    friend class Engine;

    std::vector<std::unique_ptr<GameObject>>& OwnerList() const;
    std::unique_ptr<GameObject> DetachFromOwner();
    Vector3 ApplyLocal(Vector3 p) const;
    Vector3 InverseApplyLocal(Vector3 p) const;
    bool ZOnlyChain() const;
    // The poses kept below see the change through the stamps on their next read.
    void PoseChanged() {
        poseStamp_ = 0;
        localStepKept_ = false;
    }
    static bool SameBits(Vector3 a, Vector3 b) {
        return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
               std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
               std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
    }
    void ComputeWorldPose(const WorldPose* above) const;
    static std::uint64_t& HierarchyCounter();

    GameObject* gameObject_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    Vector3 localPosition_{};
    Vector3 localEuler_{};
    Vector3 localScale_ = Vector3::one();
    mutable WorldPose pose_{};
    // Names the kept pose, unique over all transforms; 0 while none is kept.
    mutable std::uint64_t poseStamp_ = 0;
    // The parent's stamp when the kept pose was worked out.
    mutable std::uint64_t parentStamp_ = 0;
    // This transform's own step of the pose: the local origin and unit steps
    // in the parent's space, kept until a local value changes, so a pose
    // worked out again because a parent moved only applies the parent's.
    mutable Vector3 localStep_[4]{};
    mutable bool localStepKept_ = false;
};

}  // namespace platform
