#pragma once
// The 64-bit protected number: as Crypt_Int, with the offset (1000 to 9999,
// drawn as an int and widened) and the sum in 64 bits, modulo 2^64.

#include <cstdint>

#include "app/records/Record.h"

namespace AppDefine {

class Crypt_Long {
public:
    Crypt_Long() = default;

    int64_t Number() const;
    void SetNumber(int64_t value);

private:
    int64_t _number = 0;
    int64_t rnd_crypt = 0;

public:
    LUMO_RECORD(Crypt_Long, "AppDefine.Crypt_Long", _number, rnd_crypt)
};

}  // namespace AppDefine
