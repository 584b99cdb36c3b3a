/*
 * Builds and recognises the fixed-length frames exchanged with the board, each closed by a
 * checksum and an end byte. On the receiving side ReadFrom appends port bytes to sData and Scan
 * cuts the replies out of it, so the two are called in turn: without Scan the room runs out and
 * ReadFrom returns 0.
 */
#include "core/ioframes.h"

#include "core/ioport.h"

#include <algorithm>
#include <cstring>

unsigned char calcLRC(const unsigned char* data, unsigned short len)
{
    unsigned char sum = 0;
    for (unsigned short i = 0; i < len; ++i)
        sum = static_cast<unsigned char>(sum + data[i]);
    return sum;
}

IORequestFrame BuildRequest(int cmd, int value)
{
    IORequestFrame f{};
    f[0] = kFrameStart;
    f[1] = static_cast<unsigned char>(cmd);
    f[2] = static_cast<unsigned char>(value & 0xFF);
    f[3] = static_cast<unsigned char>((value >> 8) & 0xFF);
    // For cmd 2 and value 0 the sum is 0x5F + 0x02 = 0x61, giving the frame 5F 02 00 00 61 F5.
    f[4] = calcLRC(f.data(), 4);
    f[5] = kFrameEnd;
    return f;
}

int SendRequest(IOPort& port, int cmd, int value)
{
    const IORequestFrame f = BuildRequest(cmd, value);
    return port.write(f.data(), kRequestLen);
}

IOReplyFrame BuildReply(int type, unsigned int data)
{
    IOReplyFrame f{};
    f[0] = kFrameStart;
    f[1] = static_cast<unsigned char>(type);
    for (int i = 0; i < 4; ++i)
        f[2 + i] = static_cast<unsigned char>((data >> (8 * i)) & 0xFF);
    f[6] = calcLRC(f.data(), 6);
    f[7] = kFrameEnd;
    return f;
}

IOReplyFrame BuildInputReply(int inputWord, int outputEcho)
{
    // Input 0x201 and echo 0x103 give 0x01030201, sent lowest byte first as 01 02 03 01.
    const unsigned int data = unsigned(inputWord & 0xFF) | unsigned((inputWord >> 8) & 3) << 8 |
                              unsigned(outputEcho & 0xFF) << 16 | unsigned((outputEcho >> 8) & 3) << 24;
    return BuildReply(2, data);
}

bool ParseRequest(const unsigned char* frame, int* cmd, int* value)
{
    if (frame[0] != kFrameStart || frame[5] != kFrameEnd || frame[4] != calcLRC(frame, 4))
        return false;
    *cmd = frame[1];
    *value = frame[2] | frame[3] << 8;
    return true;
}

int IOReplyReader::ReadFrom(IOPort& port, int available)
{
    const int want = std::min(available, Room());
    if (want <= 0)
        return 0;
    // The clamp turns a negative result into 0 and keeps sLen within the buffer.
    const int got = std::clamp(port.read(sDataB, want), 0, want);
    std::memcpy(sData + sLen, sDataB, size_t(got));
    sLen += got;
    return got;
}

void IOReplyReader::Scan(const std::function<void(const IOReply&)>& onReply)
{
    int pos = 0;
    while (sLen - pos >= kReplyLen) {
        const unsigned char* f = sData + pos;
        if (f[0] != kFrameStart || f[6] != calcLRC(f, 6) || f[7] != kFrameEnd) {
            // Moves on by a single byte, because a start value inside stray data may be followed
            // closely by a real frame.
            ++pos;
            continue;
        }
        IOReply reply;
        reply.type = f[1];
        std::memcpy(reply.d, f + 2, 4);
        pos += kReplyLen;
        onReply(reply);
    }
    // At most seven bytes are left here; they move to the front, where the next read continues
    // them.
    sLen -= pos;
    if (pos > 0 && sLen > 0)
        std::memmove(sData, sData + pos, size_t(sLen));
}
