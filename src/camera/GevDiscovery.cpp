/*
 * Broadcasts GVCP discovery commands and gathers the devices that answer. A receive thread passes
 * datagrams to the table, whose lock lets callers copy the list out meanwhile. A passive client
 * sends when asked and starts each listing empty; an active one adds two threads, one sending and
 * one dropping silent devices. The threads end on the shared stop flag.
 */
#include "camera/GevDiscovery.h"

#include <chrono>
#include <cstring>
#include <ctime>

// The sum is made in 64 bits and then cut, so it wraps after about 49.7 days; differences taken in
// uint32_t stay right across the wrap.
uint32_t GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

namespace Gvcp {

uint32_t Read32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void Write16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void Write32(unsigned char* p, uint32_t v)
{
    Write16(p, uint16_t(v >> 16));
    Write16(p + 2, uint16_t(v));
}

uint16_t NextRequestId(uint16_t& counter)
{
    ++counter;
    if (counter == 0)
        counter = 1;
    return counter;
}

}  // namespace Gvcp

GevAckTable::GevAckTable(std::string filter_, std::function<uint32_t()> clock)
    : filter(std::move(filter_)), now(clock ? std::move(clock) : GetTickCount)
{
}

void GevAckTable::Clear()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    deviceCount = 0;
    valid.fill(0);
    lastSeen.fill(0);
}

bool GevAckTable::Add(const unsigned char* datagram, int length)
{
    using namespace Gvcp;
    // The length test comes first: the code and filter bytes read below lie within the 224 bytes
    // it guarantees.
    if (length < kAckFieldsEnd || datagram[2] != 0x00 || datagram[3] != 0x03)
        return false;
    if (filter.size() > size_t(kInfoSize) ||
        std::memcmp(datagram + kInfoOffset, filter.data(), filter.size()) != 0)
        return false;
    gvcp_discovery_ack_s ack{};
    std::memcpy(ack.data, datagram, size_t(std::min(length, kAckSize)));

    std::lock_guard<std::recursive_mutex> hold(lock);
    const uint32_t t = now();
    for (uint32_t i = 0; i < deviceCount; ++i) {
        // An aged-out entry does not match, so a device that returns is appended as a new entry. A
        // match renews only the time; the stored bytes stay those of the first answer.
        if (valid[i] && std::memcmp(devices[i].data + kMacOffset, ack.data + kMacOffset, 6) == 0 &&
            AckIp(devices[i]) == AckIp(ack)) {
            lastSeen[i] = t;
            return true;
        }
    }
    if (deviceCount >= uint32_t(kMaxDevices))
        return false;
    devices[deviceCount] = ack;
    valid[deviceCount] = 1;
    lastSeen[deviceCount] = t;
    ++deviceCount;
    return true;
}

void GevAckTable::Age()
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Read under the lock, so that no lastSeen is later than t; a later one would make the
    // unsigned difference huge and expire a device just heard.
    const uint32_t t = now();
    for (uint32_t i = 0; i < deviceCount; ++i) {
        if (valid[i] && uint32_t(t - lastSeen[i]) > kAgeLimitMs)
            valid[i] = 0;
    }
}

// The caller's array needs room for kMaxDevices entries, as no size is passed.
int GevAckTable::List(gvcp_discovery_ack_s* out) const
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    int n = 0;
    for (uint32_t i = 0; i < deviceCount; ++i) {
        if (valid[i])
            out[n++] = devices[i];
    }
    return n;
}

int GevAckTable::count() const
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    int n = 0;
    for (uint32_t i = 0; i < deviceCount; ++i)
        n += valid[i] ? 1 : 0;
    return n;
}

CGevDiscovery::CGevDiscovery(const char* filter, uint32_t localIp, bool active_, std::function<uint32_t()> clock)
    : socket(localIp, Gvcp::kPort), active(active_), table(filter ? filter : "", std::move(clock))
{
    // Started in the body, when the table and the stop flag the threads use are already
    // constructed.
    recvThread = std::thread(&CGevDiscovery::RevThread, this);
    if (active) {
        sendThread = std::thread(&CGevDiscovery::SendThread, this);
        checkThread = std::thread(&CGevDiscovery::CheckThread, this);
    }
}

CGevDiscovery::~CGevDiscovery()
{
    stop = 1;
    for (std::thread* t : {&recvThread, &sendThread, &checkThread}) {
        if (t->joinable())
            t->join();
    }
}

void CGevDiscovery::MakeDiscoveryCmd(unsigned char out[8])
{
    out[0] = 0x42;
    out[1] = 0x11;
    Gvcp::Write16(out + 2, 0x0002);
    Gvcp::Write16(out + 4, 0);
    Gvcp::Write16(out + 6, Gvcp::NextRequestId(reqId));
}

int CGevDiscovery::SendDiscovery()
{
    // Cleared before the send, so the answers to this command land in the emptied table.
    if (!active)
        table.Clear();
    unsigned char cmd[8];
    MakeDiscoveryCmd(cmd);
    socket.send(cmd, sizeof cmd);
    return 0;
}

void CGevDiscovery::RevThread()
{
    unsigned char buffer[Gvcp::kAckSize];
    while (!stop) {
        // A fresh buffer for every datagram: a short one must never carry the bytes
        // of the one before.
        std::memset(buffer, 0, sizeof buffer);
        const int n = socket.recv(buffer, sizeof buffer);
        // Without sockets recv returns at once; the sleep below then keeps the loop from spinning.
        if (n > 0)
            table.Add(buffer, n);
        else if (n < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(CBroadcastSocket::kReceiveWaitMs));
    }
}

bool CGevDiscovery::PausePeriod(int periodMs)
{
    for (int waited = 0; waited < periodMs; waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (stop)
            return false;
    }
    return true;
}

void CGevDiscovery::SendThread()
{
    while (PausePeriod(1000))
        SendDiscovery();
}

void CGevDiscovery::CheckThread()
{
    while (PausePeriod(1000))
        table.Age();
}
