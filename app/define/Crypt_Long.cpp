/*
 * Masks a 64-bit integer with a random offset that Number takes off again.
 */
#include "app/define/Crypt_Long.h"

#include "platform/core/Random.h"

namespace AppDefine {

int64_t Crypt_Long::Number() const {
    return static_cast<int64_t>(static_cast<uint64_t>(_number) - static_cast<uint64_t>(rnd_crypt));
}

void Crypt_Long::SetNumber(int64_t value) {
    const int64_t offset = platform::Random::Range(1000, 10000);  // 1000..9999
    // Adding as unsigned keeps the wrap defined; a signed overflow would be undefined behaviour.
    _number = static_cast<int64_t>(static_cast<uint64_t>(value) + static_cast<uint64_t>(offset));
    rnd_crypt = offset;
}

}  // namespace AppDefine
