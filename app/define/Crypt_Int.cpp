/*
 * Masks an integer with a random offset that Number takes off again.
 */
#include "app/define/Crypt_Int.h"

#include "platform/core/Random.h"

namespace AppDefine {

int32_t Crypt_Int::Number() const {
    return static_cast<int32_t>(static_cast<uint32_t>(_number) - static_cast<uint32_t>(rnd_crypt));
}

void Crypt_Int::SetNumber(int32_t value) {
    const int32_t offset = platform::Random::Range(1000, 10000);  // 1000..9999
    // For example, 2147483647 with offset 1000 wraps to -2147482649, and Number wraps it back.
    _number = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(offset));
    rnd_crypt = offset;
}

}  // namespace AppDefine
