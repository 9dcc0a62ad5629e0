/*
 * Hides a float behind a random offset and subtracts it on reading.
 */
#include "app/define/Crypt_Float.h"

#include "platform/core/Random.h"

namespace AppDefine {

float Crypt_Float::Number() const { return _number - rnd_crypt; }

void Crypt_Float::SetNumber(float value) {
    const float offset = platform::Random::Range(1000.0f, 10000.0f);
    // With offset 9000, a value of 0.0001 is lost to rounding and reads back as 0.
    _number = value + offset;
    rnd_crypt = offset;
}

}  // namespace AppDefine
