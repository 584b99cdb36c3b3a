/*
 * Builds and takes apart the raw bytes a simulated GigE Vision camera exchanges: its answers to
 * discovery and address commands, and the Ethernet frames that carry UDP and ARP. The parsers
 * check a frame before filling their result and return false for what they don't handle. The
 * makers start from a zeroed buffer, so fields not written are 0. An acknowledgement is only a
 * payload, which MakeUdpFrame can wrap. Numbers go high byte first, and no state is kept between
 * calls.
 */
#include "gevframes.h"

#include "camera/EnsureDeviceReach.h"
#include "camera/GevDiscovery.h"

#include <cstdio>
#include <cstring>

namespace {

void Put16(Bytes& b, size_t at, uint16_t v)
{
    Gvcp::Write16(b.data() + at, v);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    Gvcp::Write32(b.data() + at, v);
}

uint16_t Get16(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

void PutText(Bytes& b, size_t at, size_t room, const std::string& text)
{
    // Cuts text to its field. Shorter text is followed by the buffer's zeros; text that fills the
    // field has no closing zero.
    std::memcpy(b.data() + at, text.data(), std::min(room, text.size()));
}

uint16_t IpChecksum(const unsigned char* p, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += Get16(p + i);
    // Carries are added back in before inverting: 0x2A3F1 folds to 0xA3F3, giving 0x5C0C.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

}  // namespace

Bytes MakeDiscoveryAck(const SimCamera& camera, uint16_t requestId)
{
    Bytes a(256, 0);
    Put16(a, 2, 0x0003);
    // The length excludes the 8 byte header: 256 - 8 = 248.
    Put16(a, 4, 248);
    Put16(a, 6, requestId);
    Put32(a, 8, 0x00010002);  // version 1.2
    Put32(a, 12, 0x80000001);
    std::memcpy(a.data() + 18, camera.mac, 6);
    Put32(a, 24, 0x00000007);  // persistent, DHCP, link-local supported
    Put32(a, 28, 0x00000006);
    Put32(a, 44, camera.ip);
    Put32(a, 60, camera.mask);
    Put32(a, 76, camera.gateway);
    PutText(a, 80, 32, "Simulated Vision");
    PutText(a, 112, 32, "SIM-GE");
    PutText(a, 144, 32, "1.0");
    PutText(a, 176, 48, camera.info);
    // Takes the last three bytes of the address, as in "SIMdd:ee:ff", 11 characters for a field of
    // 16.
    PutText(a, 224, 16, "SIM" + MacText(camera.mac).substr(9));
    return a;
}

Bytes MakeForceIpAck(uint16_t requestId, uint16_t status)
{
    Bytes a(8, 0);
    Put16(a, 0, status);
    Put16(a, 2, 0xF009);
    Put16(a, 6, requestId);
    return a;
}

bool ParseMac(const std::string& text, unsigned char mac[6])
{
    unsigned v[6];
    char tail;
    // The extra %c catches trailing text, which makes the count 7 and the input invalid.
    if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        if (v[i] > 255)
            return false;
        // Written as it is checked, so mac may be partly changed when the result is false.
        mac[i] = uint8_t(v[i]);
    }
    return true;
}

bool ParseIp(const std::string& text, uint32_t* ip)
{
    unsigned v[4];
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
        return false;
    uint32_t r = 0;
    for (unsigned x : v) {
        if (x > 255)
            return false;
        r = r << 8 | x;
    }
    *ip = r;
    return true;
}

std::string IpText(uint32_t ip)
{
    char t[16];
    return getStrIp(ip, t);
}

std::string MacText(const unsigned char mac[6])
{
    char t[18];
    std::snprintf(t, sizeof t, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return t;
}

bool ParseUdpFrame(const unsigned char* f, int length, UdpDatagram* out)
{
    if (length < 14 + 20 + 8 || Get16(f + 12) != 0x0800)
        return false;
    const unsigned char* ip = f + 14;
    const int ihl = (ip[0] & 0x0F) * 4;
    const int total = Get16(ip + 2);
    // The mask 0x3FFF rejects fragments but ignores the don't-fragment bit. The total may be less
    // than the frame holds, since short frames are padded.
    if ((ip[0] >> 4) != 4 || ihl < 20 || ip[9] != 17 || (Get16(ip + 6) & 0x3FFF) != 0 || total > length - 14 ||
        total < ihl + 8)
        return false;
    const unsigned char* udp = ip + ihl;
    const int udpLength = Get16(udp + 4);
    if (udpLength < 8 || udpLength > total - ihl)
        return false;
    std::memcpy(out->srcMac, f + 6, 6);
    out->srcIp = Gvcp::Read32(ip + 12);
    out->dstIp = Gvcp::Read32(ip + 16);
    out->srcPort = Get16(udp);
    out->dstPort = Get16(udp + 2);
    // Sized by the UDP length, so padding isn't taken for payload.
    out->payload.assign(udp + 8, udp + udpLength);
    return true;
}

bool AnswersByBroadcast(const SimCamera& camera, uint8_t commandFlags)
{
    // Both the camera's setting and the command's flag must call for a broadcast.
    return camera.answer == SimCamera::Answer::Broadcast && (commandFlags & 0x10);
}

Bytes MakeUdpBroadcastFrame(const unsigned char srcMac[6], uint32_t srcIp, uint16_t srcPort, uint16_t dstPort,
                            const Bytes& payload)
{
    const unsigned char everyone[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return MakeUdpFrame(srcMac, srcIp, srcPort, everyone, 0xFFFFFFFFu, dstPort, payload);
}

Bytes MakeUdpFrame(const unsigned char srcMac[6], uint32_t srcIp, uint16_t srcPort, const unsigned char dstMac[6],
                   uint32_t dstIp, uint16_t dstPort, const Bytes& payload)
{
    Bytes f(14 + 20 + 8 + payload.size(), 0);
    std::memcpy(f.data(), dstMac, 6);
    std::memcpy(f.data() + 6, srcMac, 6);
    Put16(f, 12, 0x0800);
    f[14] = 0x45;
    Put16(f, 16, uint16_t(20 + 8 + payload.size()));
    f[22] = 64;  // time to live
    f[23] = 17;  // UDP
    Put32(f, 26, srcIp);
    Put32(f, 30, dstIp);
    // Computed after the other header fields, while its own two bytes are still 0.
    Put16(f, 24, IpChecksum(f.data() + 14, 20));
    Put16(f, 34, srcPort);
    Put16(f, 36, dstPort);
    Put16(f, 38, uint16_t(8 + payload.size()));  // checksum 0: none
    std::memcpy(f.data() + 42, payload.data(), payload.size());
    return f;
}

bool ParseArpRequest(const unsigned char* f, int length, ArpRequest* out)
{
    // Accepts only requests for IPv4 over Ethernet; 42 bytes are 14 of Ethernet header and 28 of
    // ARP.
    if (length < 42 || Get16(f + 12) != 0x0806 || Get16(f + 14) != 1 || Get16(f + 16) != 0x0800 || f[18] != 6 ||
        f[19] != 4 || Get16(f + 20) != 1)
        return false;
    std::memcpy(out->senderMac, f + 22, 6);
    out->senderIp = Gvcp::Read32(f + 28);
    out->targetIp = Gvcp::Read32(f + 38);
    return true;
}

Bytes MakeArpReply(const ArpRequest& request, const unsigned char ownMac[6], uint32_t ownIp)
{
    // 60 bytes is the least Ethernet frame without its check sequence; ARP ends at 42 and zeros
    // pad the rest.
    Bytes f(60, 0);
    std::memcpy(f.data(), request.senderMac, 6);
    std::memcpy(f.data() + 6, ownMac, 6);
    Put16(f, 12, 0x0806);
    Put16(f, 14, 1);
    Put16(f, 16, 0x0800);
    f[18] = 6;
    f[19] = 4;
    Put16(f, 20, 2);
    std::memcpy(f.data() + 22, ownMac, 6);
    Put32(f, 28, ownIp);
    // The asker becomes the target, so the answer goes straight back to it.
    std::memcpy(f.data() + 32, request.senderMac, 6);
    Put32(f, 38, request.senderIp);
    return f;
}
