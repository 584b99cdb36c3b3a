#pragma once

#include "camera/BroadcastSocket.h"

#include <cstdint>

// Sends the camera maker's address command 0xF008 by broadcast to a camera's MAC
// address and waits for its 0xF009 acknowledge. Works whatever address the camera has
// now: the command is broadcast, and the answer is heard whether the camera broadcasts
// it or sends it to the asking address.
class CGevForceIp {
public:
    // localIp: the interface to send on, host order.
    explicit CGevForceIp(uint32_t localIp);

    // Addresses in host order. True when the camera acknowledged with status 0 (or,
    // without wantAck, when the command went out).
    bool GevSetForceIpCustom(const unsigned char mac[6], uint32_t ip, uint32_t mask, uint32_t gateway,
                             uint8_t optionA, uint8_t optionB, bool wantAck);

    // The 64-byte command with the given request id.
    static void MakeForceIpCustomCmd(unsigned char out[64], const unsigned char mac[6], uint32_t ip, uint32_t mask,
                                     uint32_t gateway, uint8_t optionA, uint8_t optionB, bool wantAck,
                                     uint16_t requestId);

    static constexpr int kSends = 4;
    static constexpr int kAttemptsPerSend = 200;
    // However busy the network, the answer to one send is awaited no longer than this.
    static constexpr uint32_t kAckWaitMs = 1000;

private:
    CBroadcastSocket socket;
    // Request ids of every address command of the run.
    static uint16_t CmdID;
};
