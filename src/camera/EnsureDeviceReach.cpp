/*
 * Moves GigE cameras that sit outside their interface's subnet to an address inside it. The
 * interfaces are read first, because their masks decide whether a camera already fits; one that
 * does not gets an address that ping found free, forced on it through the camera library.
 * Addresses are handled in host order, so masks and offsets are plain arithmetic. The ping runner
 * and the clock sit in process-wide slots that replace the real ones when filled; the slots have
 * no lock, so set them before a search starts.
 */
#include "camera/EnsureDeviceReach.h"

#include "camera/GevDiscovery.h"
#include "camera/sdk/hiksdk.h"
#include "platform/host.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <algorithm>
#include <optional>

namespace {

// A ping that hangs is ended after this; "-w 1" itself ends after about a second.
constexpr int kPingTimeoutMs = 3000;

// The function-local static is built at first use, so a setter called during static initialisation
// finds it ready.
PingRunner& PingRunnerSlot()
{
    static PingRunner runner;
    return runner;
}

std::function<uint32_t()>& ReachClockSlot()
{
    static std::function<uint32_t()> clock;
    return clock;
}

uint32_t ReachNow()
{
    const auto& clock = ReachClockSlot();
    return clock ? clock() : GetTickCount();
}

bool RunPing(const QString& address, QByteArray* output, int* exitCode)
{
    const PingRunner& runner = PingRunnerSlot();
    if (runner)
        return runner(address, output, exitCode);
    const Host::Captured ping =
        Host::capture(QStringLiteral("ping"), {address, QStringLiteral("-w"), QStringLiteral("1")}, kPingTimeoutMs);
    if (output)
        *output = ping.output;
    if (exitCode)
        *exitCode = ping.exitCode;
    return ping.ran;
}

bool InsideSubnet(uint32_t candidate, uint32_t net, uint32_t mask)
{
    if (mask == 0)
        return true;
    const uint32_t host = candidate & ~mask;
    return (candidate & mask) == (net & mask) && host != 0 && host != ~mask;
}

// The free-address search; stops without a result once deadline (a tick) has come.
bool ChooseNoUseIpUntil(uint32_t base, uint32_t start, uint32_t* out, uint32_t limitNet, uint32_t limitMask,
                        std::optional<uint32_t> deadline)
{
    const uint32_t first = start < 1 ? 1 : (start > 254 ? 254 : start);
    uint32_t last = base + first;
    auto test = [&](uint32_t h) {
        const uint32_t candidate = base + h;
        if (!InsideSubnet(candidate, limitNet, limitMask))
            return false;
        last = candidate;
        char text[16];
        getStrIp(candidate, text);
        const bool free = IsFreeIp(text);
        std::printf("nSetDeviceIp: %s, bFreeIp: %d\n", text, free ? 1 : 0);
        std::fflush(stdout);
        return free;
    };
    // The signed difference keeps the test right when the tick wraps: at tick 0xFFFFFFF0 a budget
    // of 30000 gives the deadline 29984, and the difference is -30000, so not expired. A ping
    // already running is not cut short by it.
    auto expired = [&] { return deadline && int32_t(ReachNow() - *deadline) >= 0; };
    for (uint32_t h = first; h <= 254; ++h) {
        if (expired())
            break;
        if (test(h)) {
            *out = base + h;
            return true;
        }
    }
    // With start 200 the order is 200 to 254, then 199 down to 1; with first = 1 this pass is
    // empty.
    for (uint32_t h = first - 1; h >= 1; --h) {
        if (expired())
            break;
        if (test(h)) {
            *out = base + h;
            return true;
        }
    }
    *out = last;
    // Here *out holds the last address tested, or base + first when none was, so look at the
    // return value before using it.
    return false;
}

}  // namespace

void SetPingRunner(PingRunner runner)
{
    PingRunnerSlot() = std::move(runner);
}

void SetReachClock(std::function<uint32_t()> clock)
{
    ReachClockSlot() = std::move(clock);
}

char* getStrIp(uint32_t address, char* buffer)
{
    if (buffer)
        std::snprintf(buffer, 16, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                      address & 0xFF);
    return buffer;
}

bool IsFreeIp(const char* text)
{
    QByteArray output;
    int exitCode = -1;
    if (!RunPing(QString::fromLatin1(text), &output, &exitCode))
        return false;
    // ping ends with 1 when no answer came; anything else (an answer, an error such as
    // an unreachable network) leaves the address not known to be free.
    return exitCode == 1 && !output.toLower().contains("ttl");
}

bool bChooseNoUseIp(uint32_t base, uint32_t start, uint32_t* out, uint32_t limitNet, uint32_t limitMask)
{
    return ChooseNoUseIpUntil(base, start, out, limitNet, limitMask, std::nullopt);
}

int GetNetInfo(_ALL_NET_INFO* info)
{
    if (!info)
        return -1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return -1;
    info->count = 0;
    for (ifaddrs* a = list; a && info->count < _ALL_NET_INFO::kMaxRecords; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        _ALL_NET_INFO::Record& r = info->info[info->count++];
        std::memset(r.name, 0, sizeof r.name);
        // Copying one byte less than the array holds keeps a zero from the memset as terminator.
        std::strncpy(r.name, a->ifa_name, sizeof r.name - 1);
        r.ip = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        r.mask = a->ifa_netmask ? ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr) : 0;
    }
    freeifaddrs(list);
    return 0;
}

bool DoForceIp(const HikDeviceInfo* device, uint32_t ip, uint32_t mask, uint32_t gateway)
{
    const HikSdk* hik = Hik();
    if (!hik || !hik->MV_CC_CreateHandle || !hik->MV_GIGE_ForceIpEx || !hik->MV_CC_DestroyHandle)
        return false;
    void* handle = nullptr;
    int ret = hik->MV_CC_CreateHandle(&handle, device);
    if (ret != 0) {
        std::printf("1 MV_CC_CreateHandle fail! nRet [%x]\n", unsigned(ret));
        std::fflush(stdout);
        return false;
    }
    ret = hik->MV_GIGE_ForceIpEx(handle, ip, mask, gateway);
    if (ret != 0) {
        std::printf("1 MV_GIGE_ForceIpEx fail! nRet [%x]\n", unsigned(ret));
        std::fflush(stdout);
        hik->MV_CC_DestroyHandle(handle);
        return false;
    }
    // The camera has accepted the address by now, yet a failed release still returns false, and
    // ReachDevices then counts the camera as not reached.
    ret = hik->MV_CC_DestroyHandle(handle);
    if (ret != 0) {
        std::printf("1 MV_CC_DestroyHandle fail! nRet [%x]\n", unsigned(ret));
        std::fflush(stdout);
        return false;
    }
    return true;
}

int ReachDevices(const _ALL_NET_INFO& nets)
{
    const HikSdk* hik = Hik();
    if (!hik || !hik->MV_CC_EnumDevices)
        return 0;
    HikDeviceList list{};
    if (hik->MV_CC_EnumDevices(HikConst::kGigE, &list) != 0)
        return 0;
    const uint32_t listed = std::min<uint32_t>(list.count, 256);
    if (listed == 0)
        return 0;
    // One deadline covers the whole list. Once it has passed, cameras already in their subnet are
    // still counted, but no further address is pinged.
    const uint32_t deadline = ReachNow() + kReachSearchBudgetMs;
    int counted = 0;
    for (uint32_t k = 0; k < listed && list.devices[k]; ++k) {
        HikDeviceInfo* device = list.devices[k];
        const uint32_t h = device->netExport;
        uint32_t m = device->currentSubnetMask;
        for (int i = 0; i < nets.count; ++i) {
            if (nets.info[i].ip == h)
                m = nets.info[i].mask;
        }
        const uint32_t d = device->currentIp;
        if ((d & m) == (h & m)) {
            if (hik->MV_CC_IsDeviceAccessible && hik->MV_CC_IsDeviceAccessible(device, 1))
                ++counted;
            continue;
        }
        const uint32_t base = h & 0xFFFFFF00u;
        uint32_t found = 0;
        if (ChooseNoUseIpUntil(base, d & 0xFF, &found, h, m, deadline) && DoForceIp(device, found, m, base + 254))
            ++counted;
    }
    // A null entry ends the loop early, and the entries from there on count as not reached. With 5
    // listed, 2 accessible and 1 moved, the result is 2.
    return int(listed) - counted;
}

int EnsureDeviceReach()
{
    _ALL_NET_INFO nets;
    if (GetNetInfo(&nets) != 0)
        return -1;
    return ReachDevices(nets);
}
