#pragma once

// Frames of the simulated GigE camera: GVCP answers and the Ethernet, IPv4, UDP and
// ARP framing around them. Also used by the tests to make acknowledges.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct SimCamera {
    unsigned char mac[6] = {};
    uint32_t ip = 0;  // host order
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::string info;  // manufacturer-specific information (at most 48 bytes)
    // How the camera answers a command: to the asking address, or by broadcast where
    // the command's flag 0x10 allows it (to the asking address otherwise).
    enum class Answer { Sender, Broadcast } answer = Answer::Sender;
};

// Whether the camera answers a command with these flags (byte 1) by broadcast.
bool AnswersByBroadcast(const SimCamera& camera, uint8_t commandFlags);

// The 256-byte discovery acknowledge of a camera.
Bytes MakeDiscoveryAck(const SimCamera& camera, uint16_t requestId);
// The 8-byte acknowledge of an address command.
Bytes MakeForceIpAck(uint16_t requestId, uint16_t status);

// "02:00:00:00:00:01" and "10.0.0.5"; false when malformed.
bool ParseMac(const std::string& text, unsigned char mac[6]);
bool ParseIp(const std::string& text, uint32_t* ip);
std::string IpText(uint32_t ip);
std::string MacText(const unsigned char mac[6]);

struct UdpDatagram {
    unsigned char srcMac[6];
    uint32_t srcIp, dstIp;
    uint16_t srcPort, dstPort;
    Bytes payload;
};
// An Ethernet frame holding an IPv4 UDP datagram (no fragments); false otherwise.
bool ParseUdpFrame(const unsigned char* frame, int length, UdpDatagram* out);
// A UDP frame from srcMac/srcIp to dstMac/dstIp.
Bytes MakeUdpFrame(const unsigned char srcMac[6], uint32_t srcIp, uint16_t srcPort, const unsigned char dstMac[6],
                   uint32_t dstIp, uint16_t dstPort, const Bytes& payload);
// A broadcast frame (ff:ff:ff:ff:ff:ff, 255.255.255.255) from srcMac/srcIp.
Bytes MakeUdpBroadcastFrame(const unsigned char srcMac[6], uint32_t srcIp, uint16_t srcPort, uint16_t dstPort,
                            const Bytes& payload);

struct ArpRequest {
    unsigned char senderMac[6];
    uint32_t senderIp, targetIp;
};
bool ParseArpRequest(const unsigned char* frame, int length, ArpRequest* out);
// The reply of ownMac/ownIp to a request.
Bytes MakeArpReply(const ArpRequest& request, const unsigned char ownMac[6], uint32_t ownIp);
