#pragma once
// Relays the six 2D contact notifications of its object (trigger enter, stay,
// exit with the other collider; collision enter, stay, exit with the
// collision) to scene-configured events.

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace platform {
class BoxCollider2D;
}

// One 2D contact between two colliders.
struct Collision2D {
    platform::BoxCollider2D* collider = nullptr;       // this object's
    platform::BoxCollider2D* otherCollider = nullptr;  // the other object's
};

// Event types with one argument: a 2D collider, a 2D collision.
class TriggerEventCollider : public platform::Event<platform::BoxCollider2D*> {};
class CollisionEventCollider : public platform::Event<const Collision2D&> {};

class CustomCollision2DEvent : public platform::Component {
public:
    CustomCollision2DEvent() = default;

    TriggerEventCollider onTriggerEnter;
    TriggerEventCollider onTriggerStay;
    TriggerEventCollider onTriggerExit;
    CollisionEventCollider onCollisionEnter;
    CollisionEventCollider onCollisionStay;
    CollisionEventCollider onCollisionExit;

    // Called by the physics for this object's contacts.
    void OnTriggerEnter2D(platform::BoxCollider2D* other) { onTriggerEnter.Invoke(other); }
    void OnTriggerStay2D(platform::BoxCollider2D* other) { onTriggerStay.Invoke(other); }
    void OnTriggerExit2D(platform::BoxCollider2D* other) { onTriggerExit.Invoke(other); }
    void OnCollisionEnter2D(const Collision2D& collision) { onCollisionEnter.Invoke(collision); }
    void OnCollisionStay2D(const Collision2D& collision) { onCollisionStay.Invoke(collision); }
    void OnCollisionExit2D(const Collision2D& collision) { onCollisionExit.Invoke(collision); }
};
