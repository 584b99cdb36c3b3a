#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Makes the family-7 GigE cameras reachable before they are enumerated for use: a
// camera outside its interface's subnet is given a free address of the interface's
// /24 network (found by ping) through the library's force-IP call (camera/sdk/hiksdk.h).

struct HikDeviceInfo;

// The interfaces' IPv4 addresses, in the order of the system's list; at most 64.
struct _ALL_NET_INFO {
    static constexpr int kMaxRecords = 64;
    struct Record {
        char name[256];
        uint32_t ip;    // host order
        uint32_t mask;  // host order
    };
    int count = 0;
    Record info[kMaxRecords];
};

// How one address is tested: runs "ping <address> -w 1" and hands back whether it ran
// to its end, its output and its exit code. The default goes through the host seam.
using PingRunner = std::function<bool(const QString& address, QByteArray* output, int* exitCode)>;
void SetPingRunner(PingRunner runner);

// The free-address search of one EnsureDeviceReach call stops testing once this much
// time has gone; the clock can be replaced for tests (empty: the monotonic clock).
constexpr uint32_t kReachSearchBudgetMs = 30000;
void SetReachClock(std::function<uint32_t()> clock);

// -1 when the interface list cannot be read, 0 when no GigE camera is listed, else
// the number of listed cameras neither reachable in their subnet nor re-addressed.
int EnsureDeviceReach();
// The steps after reading the interfaces: lists the GigE cameras and reaches each one
// through the interfaces nets.
int ReachDevices(const _ALL_NET_INFO& nets);

int GetNetInfo(_ALL_NET_INFO* info);
// Searches a free address base + h, h from start up to 254 then from start - 1 down
// to 1 (start outside 1..254 is brought inside). Only addresses inside limitNet/limitMask
// are tested. True with *out the free address.
bool bChooseNoUseIp(uint32_t base, uint32_t start, uint32_t* out, uint32_t limitNet = 0, uint32_t limitMask = 0);
// True only when a ping ran, got no answer and said so.
bool IsFreeIp(const char* text);
char* getStrIp(uint32_t address, char* buffer);
bool DoForceIp(const HikDeviceInfo* device, uint32_t ip, uint32_t mask, uint32_t gateway);
