#pragma once
// Card ids for the whole run. Nothing resets it between deals, so ids keep
// rising and a card id names one card across every deal of a run.

#include <cstdint>

namespace Lumo {

class SequenceID {
public:
    static SequenceID& Instance();

    // The next id: the first of a run is 1.
    int32_t ID();
    // Back to the start of a run (tests).
    void Init() { uid = 0; }

private:
    SequenceID() = default;
    int32_t uid = 0;
};

}  // namespace Lumo
