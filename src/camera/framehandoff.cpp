/*
 * Passes frames through a single buffer per slot, with copy and flag change under one lock. A
 * second hand-off before a take overwrites the waiting frame, so the consumer gets the newest one
 * and no queue builds up.
 */
#include "camera/framehandoff.h"

#include <cstring>

#include <QMutex>
#include <QMutexLocker>

#include "core/globals.h"

namespace {
bool ValidSlot(int slot)
{
    // A slot whose mutex does not exist counts as invalid.
    return slot >= 0 && slot < 8 && pMutex[slot];
}
}  // namespace

void HandOffFrame(int slot, unsigned char* capture, const unsigned char* frame, size_t bytes)
{
    if (!ValidSlot(slot) || !capture || !frame)
        return;
    QMutexLocker lock(pMutex[slot]);
    std::memcpy(capture, frame, bytes);
    isImageFill[slot] = true;
}

bool TakeFrame(int slot, const unsigned char* capture, unsigned char* target, size_t bytes)
{
    if (!ValidSlot(slot) || !capture || !target)
        return false;
    QMutexLocker lock(pMutex[slot]);
    if (!isImageFill[slot])
        return false;
    std::memcpy(target, capture, bytes);
    isImageFill[slot] = false;
    return true;
}

void DropFrame(int slot)
{
    if (!ValidSlot(slot))
        return;
    QMutexLocker lock(pMutex[slot]);
    isImageFill[slot] = false;
}
