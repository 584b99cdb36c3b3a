#pragma once

#include <array>
#include <functional>

class IOPort;

// Frames of the I/O board protocol.
//
// Request, monitor to board (6 bytes): 0x5F, command, value low, value high, LRC, 0xF5.
//   Commands: 1 set outputs, 2 poll inputs, 3 measurement block 1, 4 measurement block 2.
// Reply, board to monitor (8 bytes): 0x5F, type, d0..d3, LRC, 0xF5.
//   Type 2: inputs (d1 & 3) << 8 | d0 and the echo of the outputs (d3 & 3) << 8 | d2.
//   Types 3 and 4: one little-endian 32-bit measurement value.
// The LRC is the low byte of the plain sum of the bytes before it.

constexpr unsigned char kFrameStart = 0x5F;
constexpr unsigned char kFrameEnd = 0xF5;
constexpr int kRequestLen = 6;
constexpr int kReplyLen = 8;
constexpr int kIOBufferSize = 1024;

enum IOCommand { CmdSetOutputs = 1, CmdPollInputs = 2, CmdMeasure1 = 3, CmdMeasure2 = 4 };

using IORequestFrame = std::array<unsigned char, kRequestLen>;
using IOReplyFrame = std::array<unsigned char, kReplyLen>;

unsigned char calcLRC(const unsigned char* data, unsigned short len);

// The request for cmd carrying the low 16 bits of value.
IORequestFrame BuildRequest(int cmd, int value);
// Builds a request on the port; the result of the write is returned for whoever cares.
int SendRequest(IOPort& port, int cmd, int value);

// A reply of the given type carrying d0..d3 = the four bytes of data, lowest first.
IOReplyFrame BuildReply(int type, unsigned int data);
// A type-2 reply: the input word and the echo of the outputs.
IOReplyFrame BuildInputReply(int inputWord, int outputEcho);

// A request frame as a board reads it: true and cmd/value set when the 6 bytes are one.
bool ParseRequest(const unsigned char* frame, int* cmd, int* value);

struct IOReply {
    int type = 0;
    unsigned char d[4] = {};

    int inputWord() const { return ((d[1] & 3) << 8) | d[0]; }
    int outputEcho() const { return ((d[3] & 3) << 8) | d[2]; }
    unsigned int value() const
    {
        return unsigned(d[0]) | unsigned(d[1]) << 8 | unsigned(d[2]) << 16 | unsigned(d[3]) << 24;
    }
};

// The receive buffer of the I/O thread: bytes read from the port wait here until they
// form a reply. It never holds more than kIOBufferSize bytes, and a read never asks
// the port for more than the room left, however much the port offers.
class IOReplyReader {
public:
    // Reads up to available bytes (capped to the free room) from the port into the
    // buffer. Returns the count read.
    int ReadFrom(IOPort& port, int available);

    // Hands every valid reply in the buffer to onReply, in order, skipping bytes that
    // do not start one; keeps the tail of a reply still arriving.
    void Scan(const std::function<void(const IOReply&)>& onReply);

    int Pending() const { return sLen; }
    int Room() const { return kIOBufferSize - sLen; }

private:
    unsigned char sData[kIOBufferSize] = {};   // received, not yet consumed
    unsigned char sDataB[kIOBufferSize] = {};  // staging area of one read
    int sLen = 0;
};
