/*
 * Records the request for density 2 apart from its completion: the done flag is set only after the
 * unpacker returns, so a throw leaves it clear.
 */
#include "framework/picture.h"

namespace fw {

namespace {

void (*density2_unpacker)() = nullptr;
bool density2_wanted = false;
bool density2_unpacked = false;

}

void SetDensity2Unpacker(void (*unpack)())
{
    density2_unpacker = unpack;
    density2_unpacked = false;
    if (density2_wanted)
        UnpackDensity2();
}

void UnpackDensity2()
{
    density2_wanted = true;
    if (density2_unpacked || !density2_unpacker)
        return;
    density2_unpacker();
    density2_unpacked = true;
}

}
