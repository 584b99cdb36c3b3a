#pragma once

#include <cstddef>

// The one hand-off of a camera frame between its producer (a grabbing thread or a
// library callback) and the detection cycle. Under the slot's frame mutex (pMutex) the
// producer copies one whole frame into the slot's capture buffer and raises the slot's
// new-frame flag (isImageFill); the cycle, under the same mutex, copies the waiting frame
// out and lowers the flag. Neither side ever sees a frame half written.

// Producer side: copies bytes of frame into capture and raises the flag.
void HandOffFrame(int slot, unsigned char* capture, const unsigned char* frame, size_t bytes);

// Consumer side: when a frame waits, copies bytes of capture into target, lowers the
// flag and returns true; otherwise leaves target alone and returns false.
bool TakeFrame(int slot, const unsigned char* capture, unsigned char* target, size_t bytes);

// Lowers the slot's flag (a frame taken before a trigger change is not wanted).
void DropFrame(int slot);
