/*
 * Gives GigE cameras a usable address when theirs does not fit the network interface they answered
 * on. RepairAllCameraIP drives a CIpConfig in a fixed order: DeviceEnumeInit lists the IPv4
 * interfaces, RefreshDevList collects the cameras answering on each, and IsDevIPValid and
 * AutoSetIpAddr then work by index on those stored lists. A new address is drawn at random inside
 * the interface's subnet and used only if an ARP probe gets no answer. Addresses are compared and
 * computed in host byte order.
 */
#include "camera/cameraip.h"

#include "camera/EnsureDeviceReach.h"
#include "camera/arping.h"
#include "platform/host.h"

#include <QDebug>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

uint32_t FromOctets(const unsigned char b[4])
{
    return Gvcp::Read32(b);
}

QString DottedIp(uint32_t ip)
{
    char text[16];
    return QString::fromLatin1(getStrIp(ip, text));
}

bool ReadHardwareAddress(const char* name, unsigned char mac[6])
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    const bool ok = ioctl(fd, SIOCGIFHWADDR, &req) == 0;
    if (ok)
        std::memcpy(mac, req.ifr_hwaddr.sa_data, 6);
    close(fd);
    return ok;
}

}  // namespace

// With a 24-bit mask, host 20 fits an interface at host 10 of the same network; host 10 itself
// does not, being the interface's own. A mask of 0 accepts any address but that one.
bool IsGevAddressValid(uint32_t d, uint32_t n, uint32_t nm)
{
    return (d & nm) == (n & nm) && d != n;
}

// Each random byte lies in 10..254, and the mask keeps only the host part of it. The interface's
// own address and host parts of all zeros or all ones are drawn again. A 31- or 32-bit mask leaves
// no other host, so 100 draws fail and 0 is returned.
uint32_t DrawIpCandidate(uint32_t n, uint32_t nm, std::minstd_rand& random)
{
    const uint32_t host = ~nm;
    for (int draw = 0; draw < 100; ++draw) {
        uint32_t r = 0;
        for (int b = 0; b < 4; ++b)
            r = r << 8 | uint32_t(10 + random() % 245);
        const uint32_t candidate = (n & nm) | (r & host);
        if (candidate != n && (candidate & host) != 0 && (candidate & host) != host)
            return candidate;
    }
    return 0;
}

// Tries up to five candidates. An address in use leads to the next one, but an unknown answer ends
// the search at once, since nothing shows that an address is free. 0 means none was found.
uint32_t ChooseFreeIp(uint32_t n, uint32_t nm, std::minstd_rand& random,
                      const std::function<int(uint32_t candidate)>& probe)
{
    for (int pass = 0; pass < 5; ++pass) {
        const uint32_t candidate = DrawIpCandidate(n, nm, random);
        if (candidate == 0)
            continue;
        const int answer = probe(candidate);
        if (answer == kArpSilent)
            return candidate;
        if (answer == kArpUnknown)
            return 0;
    }
    return 0;
}

bool IsRepairInterface(uint32_t ip)
{
    const uint32_t first = ip >> 24;
    return first != 0 && first != 255 && ip != 0x7F000001u && ip != 0xE0000001u;
}

CIpConfig::CIpConfig() = default;

CIpConfig::~CIpConfig()
{
    StopDiscovery();
}

void CIpConfig::StopDiscovery()
{
    // All are told to stop before the first is destroyed.
    for (auto& d : discovery) {
        if (d)
            d->RequestStop();
    }
    for (auto& d : discovery)
        d.reset();
}

int CIpConfig::DeviceEnumeInit()
{
    nicCount_ = 0;
    StopDiscovery();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    for (ifaddrs* a = list; a && nicCount_ < kMaxNics; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        // The entry is filled in place but counted only if the interface is accepted; otherwise
        // the next address overwrites it.
        GevNic& nic = nics[size_t(nicCount_)];
        nic = GevNic{};
        std::strncpy(nic.name, a->ifa_name, sizeof nic.name - 1);
        ReadHardwareAddress(nic.name, nic.mac);
        const uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        const uint32_t mask =
            a->ifa_netmask ? ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr) : 0;
        Gvcp::Write32(nic.ip, ip);
        Gvcp::Write32(nic.mask, mask);
        if (IsRepairInterface(ip))
            ++nicCount_;
    }
    freeifaddrs(list);
    for (int i = 0; i < nicCount_; ++i)
        discovery[size_t(i)] = std::make_unique<CGevDiscovery>(kRepairedCameraPrefix, FromOctets(nics[size_t(i)].ip), false);
    return nicCount_;
}

int CIpConfig::GetDeviceList(gvcp_discovery_ack_s* out, uint32_t* nicOfEach)
{
    // Sending on all interfaces first lets one wait serve them all.
    for (int i = 0; i < nicCount_; ++i)
        discovery[size_t(i)]->SendDiscovery();
    std::this_thread::sleep_for(std::chrono::milliseconds(answerWaitMs_));
    int n = 0;
    for (int i = 0; i < nicCount_; ++i) {
        const int got = discovery[size_t(i)]->GetDiscoveryList(out + n);
        if (nicOfEach) {
            for (int k = 0; k < got; ++k)
                nicOfEach[n + k] = uint32_t(i);
        }
        n += got;
    }
    return n;
}

int CIpConfig::RefreshDevList()
{
    auto scratch = std::make_unique<gvcp_discovery_ack_s[]>(kMaxDevices);
    auto scratchNic = std::make_unique<uint32_t[]>(kMaxDevices);
    deviceCount_ = GetDeviceList(scratch.get(), scratchNic.get());
    std::copy(scratch.get(), scratch.get() + deviceCount_, devices.begin());
    std::copy(scratchNic.get(), scratchNic.get() + deviceCount_, deviceNic.begin());
    return deviceCount_;
}

bool CIpConfig::IsDevIPValid(int index) const
{
    if (index < 0 || index >= deviceCount_)
        return false;
    const GevNic& nic = nics[deviceNic[size_t(index)]];
    return IsGevAddressValid(Gvcp::AckIp(devices[size_t(index)]), FromOctets(nic.ip), FromOctets(nic.mask));
}

bool CIpConfig::AutoSetIpAddr(int index)
{
    if (index < 0 || index >= deviceCount_)
        return false;
    const GevNic& nic = nics[deviceNic[size_t(index)]];
    const uint32_t n = FromOctets(nic.ip);
    const uint32_t nm = FromOctets(nic.mask);
    std::minstd_rand random(seed_ ? seed_ : GetTickCount());
    const uint32_t chosen = ChooseFreeIp(n, nm, random, [&](uint32_t candidate) {
        // The signed difference survives a wrap of the tick counter: at 0xFFFFFFF0 a deadline of 5
        // gives -21, not yet reached. A deadline of 0 means no limit.
        if (deadline_ && int32_t(GetTickCount() - deadline_) >= 0)
            return int(kArpUnknown);
        return arpping(htonl(candidate), htonl(n), nic.mac, nic.name);
    });
    const gvcp_discovery_ack_s& ack = devices[size_t(index)];
    if (chosen == 0) {
        qWarning().noquote() << "GigE camera at" << DottedIp(Gvcp::AckIp(ack)) << "on" << nic.name
                             << "left as it is: no address of the subnet was found free";
        return false;
    }
    forceIp = std::make_unique<CGevForceIp>(n);
    const bool ok = forceIp->GevSetForceIpCustom(Gvcp::AckMac(ack), chosen, nm, 0, 0, 1, true);
    qInfo().noquote() << "GigE camera at" << DottedIp(Gvcp::AckIp(ack)) << "on" << nic.name << "given"
                      << DottedIp(chosen) << (ok ? "(acknowledged)" : "(not acknowledged)");
    return ok;
}

// Returns the number of cameras whose new address was acknowledged, -1 without a usable interface,
// and 0 when networking is not allowed or no camera answered.
int RepairAllCameraIP(const GevRepairOptions& options)
{
    if (!Host::networkAllowed(QStringLiteral("gige-ip-repair")))
        return 0;
    // Taken before discovery, so the wait for answers uses up budget: of 3000 ms, a wait of 1000
    // leaves about 2000 for probing.
    const uint32_t started = GetTickCount();
    auto config = std::make_unique<CIpConfig>();
    if (config->DeviceEnumeInit() == 0)
        return -1;
    config->SetAnswerWait(options.answerWaitMs);
    if (config->RefreshDevList() == 0)
        return 0;
    config->SetSeed(options.seed);
    config->SetProbeDeadline(started + options.budgetMs);
    int repaired = 0;
    for (int i = 0; i < config->deviceCount(); ++i) {
        if (!config->IsDevIPValid(i) && config->AutoSetIpAddr(i))
            ++repaired;
    }
    return repaired;
}
