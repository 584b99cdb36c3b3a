#pragma once

#include "camera/BroadcastSocket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Milliseconds of the monotonic clock, kept as a 32-bit value that wraps.
uint32_t GetTickCount();

// A GVCP discovery acknowledge as received: the 8-byte acknowledge header and the
// 248-byte discovery payload. Bytes beyond a shorter datagram are zero.
struct gvcp_discovery_ack_s {
    unsigned char data[256];
};

namespace Gvcp {

constexpr uint16_t kPort = 3956;
constexpr int kAckSize = 256;
// The acknowledge fields the system reads end with the manufacturer-specific
// information at bytes 176..223; a shorter datagram is not an acknowledge we can use.
constexpr int kAckFieldsEnd = 224;
constexpr int kMacOffset = 18;
constexpr int kIpOffset = 44;
constexpr int kMaskOffset = 60;
constexpr int kInfoOffset = 176;
constexpr int kInfoSize = 48;

// Big-endian fields.
uint32_t Read32(const unsigned char* p);
void Write16(unsigned char* p, uint16_t v);
void Write32(unsigned char* p, uint32_t v);

// The next request id of a counter: 1, 2, ... 65535, then 1 again (0 is not a valid
// request id on the wire).
uint16_t NextRequestId(uint16_t& counter);

inline uint32_t AckIp(const gvcp_discovery_ack_s& a) { return Read32(a.data + kIpOffset); }
inline uint32_t AckMask(const gvcp_discovery_ack_s& a) { return Read32(a.data + kMaskOffset); }
inline const unsigned char* AckMac(const gvcp_discovery_ack_s& a) { return a.data + kMacOffset; }

}  // namespace Gvcp

// The table of devices that answered a discovery client: 250 entries, appended in
// order of first answer, each kept until the next clearing. A device is one MAC and
// one current IP address; the same camera at a new address is a new entry.
class GevAckTable {
public:
    static constexpr int kMaxDevices = 250;
    static constexpr uint32_t kAgeLimitMs = 3000;

    // filter: required start of the manufacturer-specific information (empty: any).
    explicit GevAckTable(std::string filter, std::function<uint32_t()> clock = GetTickCount);

    void Clear();
    // DeviceListAdd: adds or refreshes the device of one received acknowledge of
    // length bytes. False when it was dropped (too short, another acknowledge code,
    // another manufacturer prefix, table full).
    bool Add(const unsigned char* datagram, int length);
    // DeviceListChk: entries silent for more than kAgeLimitMs are no longer valid.
    void Age();
    // Copies every valid entry in table order; returns their number.
    int List(gvcp_discovery_ack_s* out) const;
    int count() const;

private:
    mutable std::recursive_mutex lock;
    std::string filter;
    std::function<uint32_t()> now;
    std::array<gvcp_discovery_ack_s, kMaxDevices> devices{};
    uint32_t deviceCount = 0;
    std::array<int, kMaxDevices> valid{};
    std::array<uint32_t, kMaxDevices> lastSeen{};
};

// A GVCP discovery client bound to one network interface. Passive: every
// SendDiscovery starts a fresh listing, answers are gathered by the receive thread.
// Active: a send thread broadcasts once a second and a check thread ages the table.
class CGevDiscovery {
public:
    // localIp in host order.
    CGevDiscovery(const char* filter, uint32_t localIp, bool active,
                  std::function<uint32_t()> clock = GetTickCount);
    ~CGevDiscovery();
    CGevDiscovery(const CGevDiscovery&) = delete;
    CGevDiscovery& operator=(const CGevDiscovery&) = delete;

    int SendDiscovery();
    int GetDiscoveryList(gvcp_discovery_ack_s* out) const { return table.List(out); }

    // The 8-byte discovery command with the next request id of this client.
    void MakeDiscoveryCmd(unsigned char out[8]);
    int BroadCastSend(const void* data, int length) { return socket.send(data, length); }
    int BroadCastRecv(void* buffer, int size) { return socket.recv(buffer, size); }

    bool isOpen() const { return socket.isOpen(); }
    uint16_t localPort() const { return socket.localPort(); }
    // Asks the threads to end without waiting for them (the destructor waits); lets
    // an owner of many clients end them all within one receive wait.
    void RequestStop() { stop = 1; }

private:
    void RevThread();
    void SendThread();
    void CheckThread();
    // Sleeps periodMs in 100 ms steps; false when stop was set meanwhile.
    bool PausePeriod(int periodMs);

    CBroadcastSocket socket;
    uint16_t reqId = 0;
    bool active;
    GevAckTable table;
    std::thread sendThread, recvThread, checkThread;
    std::atomic<int> stop{0};
};
