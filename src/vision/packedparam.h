#pragma once

// Region parameters that carry two values in one word. The Spot function keeps its grey
// window in P0 (byte 0 the lowest grey, byte 1 the highest) and the count functions keep
// their limits in P2 (the low half the minimum count, the high half the maximum). Judging,
// the labels, the region panel and the plant link all read and write them here.
namespace PackedParam {

// Byte k (0 or 1) of v.
int Byte(int v, int k);
// v with byte k replaced by the low 8 bits of b; the other bits kept.
int WithByte(int v, int k, int b);

// The low (high = false) or high half of v, read as unsigned 16 bits.
int Half(int v, bool high);
// v with one half replaced by the low 16 bits of h; the other half kept.
int WithHalf(int v, bool high, int h);

// A word of two halves: low | high << 16.
constexpr int Halves(int low, int high)
{
    return static_cast<int>((static_cast<unsigned>(high) & 0xFFFFu) << 16 | (static_cast<unsigned>(low) & 0xFFFFu));
}

}  // namespace PackedParam
