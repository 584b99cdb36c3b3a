/*
 * Broadcasts one address command and, if asked to, waits for the acknowledge that carries its
 * request id, repeating the send when none comes. The id counter is static, so several clients in
 * one process draw from one sequence instead of each starting at 1.
 */
#include "camera/GevForceIp.h"

#include "camera/GevDiscovery.h"

#include <chrono>
#include <cstring>
#include <thread>

uint16_t CGevForceIp::CmdID = 0;

CGevForceIp::CGevForceIp(uint32_t localIp) : socket(localIp, Gvcp::kPort) {}

void CGevForceIp::MakeForceIpCustomCmd(unsigned char out[64], const unsigned char mac[6], uint32_t ip,
                                       uint32_t mask, uint32_t gateway, uint8_t optionA, uint8_t optionB,
                                       bool wantAck, uint16_t requestId)
{
    std::memset(out, 0, 64);
    out[0] = 0x42;
    out[1] = wantAck ? 0x11 : 0x10;
    Gvcp::Write16(out + 2, 0xF008);
    // 56 bytes follow the 8-byte header.
    Gvcp::Write16(out + 4, 56);
    Gvcp::Write16(out + 6, requestId);
    std::memcpy(out + 8, mac, 6);
    Gvcp::Write32(out + 14, ip);
    Gvcp::Write32(out + 18, mask);
    Gvcp::Write32(out + 22, gateway);
    out[26] = optionA;
    out[27] = optionB;
}

bool CGevForceIp::GevSetForceIpCustom(const unsigned char mac[6], uint32_t ip, uint32_t mask, uint32_t gateway,
                                      uint8_t optionA, uint8_t optionB, bool wantAck)
{
    // The repeats use the same id, so a late answer to an earlier send still matches.
    const uint16_t id = Gvcp::NextRequestId(CmdID);
    unsigned char cmd[64];
    MakeForceIpCustomCmd(cmd, mac, ip, mask, gateway, optionA, optionB, wantAck, id);
    unsigned char answer[576];
    for (int send = 0; send < kSends; ++send) {
        if (socket.send(cmd, sizeof cmd) <= 0)
            return false;
        if (!wantAck)
            return true;
        const uint32_t started = GetTickCount();
        // On a silent network a try takes about 205 ms, so the fifth passes kAckWaitMs and the
        // command is sent again.
        for (int attempt = 0; attempt < kAttemptsPerSend; ++attempt) {
            std::memset(answer, 0, sizeof answer);
            const int n = socket.recv(answer, sizeof answer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // A matching answer ends the call even with an error status; the command is not
            // repeated then.
            if (n >= 8 && answer[2] == 0xF0 && answer[3] == 0x09 && answer[6] == cmd[6] && answer[7] == cmd[7])
                return answer[0] == 0 && answer[1] == 0;
            if (uint32_t(GetTickCount() - started) >= kAckWaitMs)
                break;
        }
    }
    return false;
}
