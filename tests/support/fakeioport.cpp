/*
 * Plays the board's line in memory: reads drain a queue from its front, writes are kept one entry
 * per call until a test takes them.
 */
#include "support/fakeioport.h"

#include <algorithm>
#include <cstring>

int FakeIOPort::read(unsigned char* data, int max)
{
    largest_read = std::max(largest_read, max);
    // An empty queue gives 0.
    const int n = std::min(max, int(incoming.size()));
    std::memcpy(data, incoming.constData(), size_t(n));
    incoming.remove(0, n);
    return n;
}

int FakeIOPort::write(const unsigned char* data, int len)
{
    written.append(QByteArray(reinterpret_cast<const char*>(data), len));
    return len;
}

QList<QByteArray> FakeIOPort::TakeWritten()
{
    QList<QByteArray> out;
    out.swap(written);
    return out;
}
