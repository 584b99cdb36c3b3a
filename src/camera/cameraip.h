#pragma once

#include "camera/GevDiscovery.h"
#include "camera/GevForceIp.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

// Start-up repair of GigE camera addresses: every IPv4 interface looks for cameras by
// broadcast; a camera whose address lies outside its interface's subnet gets a free
// address of that subnet, found by ARP probing, through the address command 0xF008.
//
// Returns -1 when no usable interface was found, 0 when no camera was found or none
// needed or got a new address, else the number of cameras that acknowledged a new
// address. Outside the panel it sends nothing (see Host::networkAllowed) and returns 0.
struct GevRepairOptions {
    // Seed of the candidate draw; 0 takes the monotonic clock.
    uint32_t seed = 0;
    // ARP probing stops once this much time has gone since the repair began; the
    // cameras left are not re-addressed this time.
    uint32_t budgetMs = 30000;
    // How long the cameras' discovery answers are awaited.
    uint32_t answerWaitMs = 200;
};
int RepairAllCameraIP(const GevRepairOptions& options = {});

// Cameras must carry this at the start of their manufacturer-specific information.
constexpr const char* kRepairedCameraPrefix = "F622";

// A camera at d is valid on the interface n/nm when it lies in the interface's subnet
// (by the interface's mask) and is not the interface's own address.
bool IsGevAddressValid(uint32_t d, uint32_t n, uint32_t nm);

// One pass's candidate for the interface n/nm: random host bits (each byte 10..254)
// in the interface's subnet, neither the interface's own address nor the subnet's
// network or broadcast address. 0 when 100 draws gave none (a /32 or /31 interface).
uint32_t DrawIpCandidate(uint32_t n, uint32_t nm, std::minstd_rand& random);

// Up to 5 passes of one candidate each, probed with probe (returns an ArpProbeResult).
// The first candidate nobody answered for is the result; 0 when every pass ended
// without one, or at once when a probe could not tell (kArpUnknown).
uint32_t ChooseFreeIp(uint32_t n, uint32_t nm, std::minstd_rand& random,
                      const std::function<int(uint32_t candidate)>& probe);

// One kept IPv4 interface.
struct GevNic {
    char name[256];
    unsigned char mac[6];
    unsigned char ip[4];    // first octet first
    unsigned char mask[4];  // first octet first
};

// Whether an interface address takes part in the repair.
bool IsRepairInterface(uint32_t ip);

class CIpConfig {
public:
    static constexpr int kMaxNics = 32;
    static constexpr int kMaxDevices = kMaxNics * GevAckTable::kMaxDevices;

    CIpConfig();
    ~CIpConfig();
    CIpConfig(const CIpConfig&) = delete;
    CIpConfig& operator=(const CIpConfig&) = delete;

    // Reads the interfaces and starts one passive discovery client on each kept one;
    // returns their number.
    int DeviceEnumeInit();
    // One discovery round on every interface; returns the number of devices found.
    int RefreshDevList();
    // Sends one discovery command on each interface, waits for the answers and writes
    // every interface's list in turn (and, when given, each device's interface index).
    int GetDeviceList(gvcp_discovery_ack_s* out, uint32_t* nicOfEach = nullptr);
    bool IsDevIPValid(int index) const;
    // Gives the device a free address of its interface's subnet; true when the camera
    // acknowledged it.
    bool AutoSetIpAddr(int index);

    int nicCount() const { return nicCount_; }
    int deviceCount() const { return deviceCount_; }
    const GevNic& nic(int i) const { return nics[size_t(i)]; }
    const gvcp_discovery_ack_s& device(int i) const { return devices[size_t(i)]; }
    uint32_t deviceNicIndex(int i) const { return deviceNic[size_t(i)]; }

    // Candidate seed (0: the clock at each AutoSetIpAddr) and the tick after which no
    // more candidates are probed (0: none).
    void SetSeed(uint32_t seed) { seed_ = seed; }
    void SetProbeDeadline(uint32_t tick) { deadline_ = tick; }
    void SetAnswerWait(uint32_t ms) { answerWaitMs_ = ms; }

private:
    void StopDiscovery();

    std::array<std::unique_ptr<CGevDiscovery>, kMaxNics> discovery;
    std::unique_ptr<CGevForceIp> forceIp;
    std::array<gvcp_discovery_ack_s, kMaxDevices> devices{};
    std::array<uint32_t, kMaxDevices> deviceNic{};
    int deviceCount_ = 0;
    std::array<GevNic, kMaxNics> nics{};
    int nicCount_ = 0;
    uint32_t seed_ = 0;
    uint32_t deadline_ = 0;
    uint32_t answerWaitMs_ = GevRepairOptions{}.answerWaitMs;
};
