#include "engine/SequenceID.h"

namespace Lumo {

SequenceID& SequenceID::Instance() {
    static SequenceID instance;
    return instance;
}

int32_t SequenceID::ID() {
    // Wrap like a 32-bit counter instead of overflowing.
    uid = static_cast<int32_t>(static_cast<uint32_t>(uid) + 1u);
    return uid;
}

}  // namespace Lumo
