/*
 * Passes each operation to the engine the object belongs to, or to that engine's scene manager, so
 * none of these functions depends on Engine::Current().
 */
#include "platform/scene/Object.h"

namespace platform {

void Destroy(GameObject& object) { object.engine().Destroy(object); }

void DestroyImmediate(GameObject& object) { object.engine().DestroyImmediate(object); }

void DontDestroyOnLoad(GameObject& object) { object.engine().scenes().DontDestroyOnLoad(object); }

GameObject& Instantiate(const GameObject& original, Transform* parent, ObjectMap* map) {
    return original.engine().Instantiate(original, parent, map);
}

}  // namespace platform
