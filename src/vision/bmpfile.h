#pragma once

#include <vector>

#include <QString>

// The one reader and writer of the bitmap files the vision keeps beside each camera
// stage (templates, ignore masks). Pixels are exchanged as packed rows without padding:
// one byte per pixel for 8-bit files (the palette indices, grey i at index i), four bytes
// per pixel B, G, R, A for 32-bit images.
struct BmpPixels {
    int width = 0;
    int height = 0;
    int depth = 0;  // bits per pixel as loaded: 8 or 32 (other files do not load)
    std::vector<unsigned char> bytes;
};

// False when the file is missing, unreadable, or neither 8-bit indexed nor 24/32-bit
// colour (24-bit files load as 32-bit).
bool ReadBmp(const QString& path, BmpPixels* out);

// depth 8: an indexed file with the grey palette; depth 32: a colour file of the B, G, R
// bytes. False when the arguments do not describe an image or the file cannot be written.
bool WriteBmp(const QString& path, const unsigned char* bytes, int width, int height, int depth);
