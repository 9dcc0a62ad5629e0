#pragma once
// The float protected number: value + offset beside the offset, the offset a
// real from 1000 to 10000 drawn on every write. Read back within the float
// rounding of the sum (about 0.0005 for sums below 10000), not always exactly.

#include "app/records/Record.h"

namespace AppDefine {

class Crypt_Float {
public:
    Crypt_Float() = default;

    float Number() const;
    void SetNumber(float value);

private:
    float _number = 0;
    float rnd_crypt = 0;

public:
    LUMO_RECORD(Crypt_Float, "AppDefine.Crypt_Float", _number, rnd_crypt)
};

}  // namespace AppDefine
