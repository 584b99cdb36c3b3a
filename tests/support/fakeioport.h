#pragma once

#include "core/ioport.h"

#include <QByteArray>
#include <QList>

#include <array>

// An I/O board line without a board: tests put bytes on it as if the board had sent
// them, and read back every frame the link wrote.
class FakeIOPort : public IOPort {
public:
    void Arrive(const QByteArray& bytes) { incoming += bytes; }
    template <size_t N>
    void Arrive(const std::array<unsigned char, N>& frame)
    {
        incoming += QByteArray(reinterpret_cast<const char*>(frame.data()), int(N));
    }

    int bytesAvailable() override { return int(incoming.size()); }
    int read(unsigned char* data, int max) override;
    int write(const unsigned char* data, int len) override;
    bool reopen() override
    {
        ++reopens;
        return true;
    }

    // Frames written since the last call, one entry per write.
    QList<QByteArray> TakeWritten();

    QByteArray incoming;
    QList<QByteArray> written;
    int largest_read = 0;  // the largest count a read asked for
    int reopens = 0;
};
