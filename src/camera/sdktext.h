#pragma once

#include <cstring>
#include <string>

// A text field of a vendor record: read up to its first zero or its end, so a field
// the library filled to the brim is never read past.
template <size_t N>
std::string SdkText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Copies a text into a fixed field, cut to fit and always zero-terminated.
template <size_t N>
void SetSdkText(char (&field)[N], const std::string& text)
{
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}
