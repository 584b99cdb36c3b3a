#pragma once

#include <cstdint>

// Result of an ARP probe.
enum ArpProbeResult : int {
    kArpUnknown = -1,  // the raw socket could not be opened: nothing is known
    kArpAnswered = 0,  // the address answered (or the probe could not be sent or awaited)
    kArpSilent = 1,    // no answer within kArpWaitMs: the address looks free
};

constexpr int kArpWaitMs = 1000;

// Asks on the named interface who holds probedIp, from ownIp and ownMac, and waits up
// to kArpWaitMs (or what SetArpWait set) for the answer. Addresses in network byte order.
int arpping(uint32_t probedIp, uint32_t ownIp, const unsigned char ownMac[6], const char* interfaceName);

// Replaces the wait for an answer (0: kArpWaitMs again); for tests whose responder
// shares a busy machine.
void SetArpWait(int ms);

// The 60-byte broadcast ARP request frame (addresses in network byte order).
void MakeArpRequest(unsigned char out[60], uint32_t probedIp, uint32_t ownIp, const unsigned char ownMac[6]);
