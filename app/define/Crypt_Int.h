#pragma once
// A number that never stands plainly in memory or in a save file: it is kept
// as value + offset beside the offset, with a new offset from 1000 to 9999
// drawn on every write. A holder never written holds 0 and 0 and reads 0.
//
// The sum is taken modulo 2^32 (unsigned arithmetic), so the type's limits
// wrap instead of overflowing and still read back exactly.

#include <cstdint>

#include "app/records/Record.h"

namespace AppDefine {

class Crypt_Int {
public:
    Crypt_Int() = default;

    int32_t Number() const;
    void SetNumber(int32_t value);

private:
    int32_t _number = 0;   // value + offset
    int32_t rnd_crypt = 0; // offset

public:
    LUMO_RECORD(Crypt_Int, "AppDefine.Crypt_Int", _number, rnd_crypt)
};

}  // namespace AppDefine
