/*
 * Packs small values into one int and reads them back, shifting and masking in uint32_t so that
 * negative words are handled as plain bits.
 */
#include "vision/packedparam.h"

#include <cstdint>

namespace PackedParam {

int Byte(int v, int k)
{
    const unsigned shift = k ? 8u : 0u;
    return static_cast<int>((static_cast<uint32_t>(v) >> shift) & 0xFFu);
}

int WithByte(int v, int k, int b)
{
    const unsigned shift = k ? 8u : 0u;
    // Without clearing first, old bits would show through the OR: 0x1234 with byte 1 set to 0x56
    // must become 0x5634.
    const uint32_t cleared = static_cast<uint32_t>(v) & ~(0xFFu << shift);
    return static_cast<int>(cleared | (static_cast<uint32_t>(b) & 0xFFu) << shift);
}

int Half(int v, bool high)
{
    const uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int>(high ? u >> 16 : u & 0xFFFFu);
}

int WithHalf(int v, bool high, int h)
{
    const unsigned shift = high ? 16u : 0u;
    const uint32_t cleared = static_cast<uint32_t>(v) & ~(0xFFFFu << shift);
    return static_cast<int>(cleared | (static_cast<uint32_t>(h) & 0xFFFFu) << shift);
}

}  // namespace PackedParam
