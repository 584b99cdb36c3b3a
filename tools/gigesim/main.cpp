// gigesim: simulated GigE cameras behind one Ethernet interface, in a network
// namespace of their own.
//
//   gigesim [--answer sender|broadcast] --camera MAC/IP/MASK/INFO [--camera ...] [--claim IP ...]
//
// At start the simulator moves itself into a new network namespace (it never runs in
// the namespace it was started in) and prints "netns <pid>", so that the caller can
// move one end of a veth pair into it. Each camera has its own little IP stack on the
// raw interface: it answers GVCP discovery broadcasts on UDP 3956 with a 256-byte
// acknowledge, obeys the address command 0xF008 sent to its MAC address (and
// acknowledges it with 0xF009), and answers ARP for the address it holds. "--claim"
// addresses are answered by ARP only, as another device on the wire would.
//
// A camera answers as a device may: "--answer sender" (the default) makes the cameras
// that follow answer the asking address and port; "--answer broadcast" makes them
// answer by broadcast to the asking port whenever the command's flag 0x10 allows it,
// and the asking address otherwise. Either way the answer leaves from the camera's own
// address, in or out of the asker's subnet.
//
// Line commands on standard input:
//   attach IFNAME   bring the interface up and serve on it; prints "ready IFNAME" once
//                   the interface runs (its peer must be up already), "error ..." when
//                   it does not run within 5 s
//   claim IP        answer ARP for IP too
//   status          one "camera MAC IP MASK GATEWAY INFO" line per camera, then "end"
//   quit            end (so does the end of standard input, or the caller's death)
// Events: "discovery FROM:PORT", "answer MAC broadcast|sender" (one per camera that
// answered), "forceip MAC IP MASK GATEWAY", "arp IP answered|silent".

#include "gevframes.h"

#include "camera/GevDiscovery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t kGvcpPort = 3956;

void Print(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Sim {
    std::vector<SimCamera> cameras;
    std::vector<uint32_t> claims;
    int raw = -1;
    int ifindex = 0;

    void Send(const Bytes& frame) const
    {
        sockaddr_ll to{};
        to.sll_family = AF_PACKET;
        to.sll_ifindex = ifindex;
        to.sll_halen = 6;
        std::memcpy(to.sll_addr, frame.data(), 6);
        sendto(raw, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // The answer of cam to the command d, sent the way the camera answers.
    void Answer(const SimCamera& cam, const UdpDatagram& d, const Bytes& payload) const
    {
        const bool broadcast = AnswersByBroadcast(cam, d.payload[1]);
        Send(broadcast ? MakeUdpBroadcastFrame(cam.mac, cam.ip, kGvcpPort, d.srcPort, payload)
                       : MakeUdpFrame(cam.mac, cam.ip, kGvcpPort, d.srcMac, d.srcIp, d.srcPort, payload));
        Print("answer " + MacText(cam.mac) + (broadcast ? " broadcast" : " sender"));
    }

    void OnGvcp(const UdpDatagram& d)
    {
        const Bytes& c = d.payload;
        if (c.size() < 8 || c[0] != 0x42)
            return;
        const uint16_t command = uint16_t(c[2] << 8 | c[3]);
        const uint16_t id = uint16_t(c[6] << 8 | c[7]);
        const bool wantAck = c[1] & 0x01;
        if (command == 0x0002) {
            Print("discovery " + IpText(d.srcIp) + ":" + std::to_string(d.srcPort));
            for (const SimCamera& cam : cameras)
                Answer(cam, d, MakeDiscoveryAck(cam, id));
        } else if (command == 0xF008 && c.size() >= 28) {
            for (SimCamera& cam : cameras) {
                if (std::memcmp(cam.mac, c.data() + 8, 6) != 0)
                    continue;
                auto get32 = [&](size_t at) { return Gvcp::Read32(c.data() + at); };
                cam.ip = get32(14);
                cam.mask = get32(18);
                cam.gateway = get32(22);
                Print("forceip " + MacText(cam.mac) + " " + IpText(cam.ip) + " " + IpText(cam.mask) + " " +
                      IpText(cam.gateway));
                if (wantAck)
                    Answer(cam, d, MakeForceIpAck(id, 0));
            }
        }
    }

    void OnArp(const ArpRequest& r)
    {
        for (const SimCamera& cam : cameras) {
            if (cam.ip == r.targetIp) {
                Send(MakeArpReply(r, cam.mac, cam.ip));
                Print("arp " + IpText(r.targetIp) + " answered");
                return;
            }
        }
        if (std::find(claims.begin(), claims.end(), r.targetIp) != claims.end()) {
            const unsigned char other[6] = {0x02, 0xee, 0, 0, 0, 0x01};
            Send(MakeArpReply(r, other, r.targetIp));
            Print("arp " + IpText(r.targetIp) + " answered");
            return;
        }
        Print("arp " + IpText(r.targetIp) + " silent");
    }

    void OnFrame(const unsigned char* f, int n)
    {
        UdpDatagram d;
        ArpRequest r;
        if (ParseUdpFrame(f, n, &d) && d.dstPort == kGvcpPort)
            OnGvcp(d);
        else if (ParseArpRequest(f, n, &r))
            OnArp(r);
    }

    bool Attach(const std::string& name)
    {
        ifindex = int(if_nametoindex(name.c_str()));
        if (ifindex == 0)
            return false;
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq req{};
        std::strncpy(req.ifr_name, name.c_str(), IFNAMSIZ - 1);
        bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &req) == 0;
        req.ifr_flags |= IFF_UP;
        up = up && ioctl(fd, SIOCSIFFLAGS, &req) == 0;
        // Frames sent before the kernel has finished bringing the link up are dropped
        // without a word; "running" is reported only once that is done.
        for (int waited = 0; up && waited < 5000; waited += 10) {
            up = ioctl(fd, SIOCGIFFLAGS, &req) == 0;
            if (up && (req.ifr_flags & IFF_RUNNING))
                break;
            usleep(10000);
        }
        up = up && (req.ifr_flags & IFF_RUNNING);
        if (fd >= 0)
            close(fd);
        if (!up)
            return false;
        raw = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
        sockaddr_ll here{};
        here.sll_family = AF_PACKET;
        here.sll_protocol = htons(ETH_P_ALL);
        here.sll_ifindex = ifindex;
        return raw >= 0 && bind(raw, reinterpret_cast<sockaddr*>(&here), sizeof here) == 0;
    }
};

bool ParseCamera(const std::string& arg, SimCamera* cam)
{
    std::vector<std::string> parts;
    std::stringstream s(arg);
    std::string part;
    while (parts.size() < 3 && std::getline(s, part, '/'))
        parts.push_back(part);
    std::getline(s, cam->info);
    return parts.size() == 3 && ParseMac(parts[0], cam->mac) && ParseIp(parts[1], &cam->ip) &&
           ParseIp(parts[2], &cam->mask) && cam->info.size() <= 48;
}

ino_t NetnsOf(const char* path)
{
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Sim sim;
    SimCamera::Answer answer = SimCamera::Answer::Sender;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::string next = i + 1 < argc ? argv[i + 1] : "";
        SimCamera cam;
        uint32_t ip = 0;
        if (a == "--answer" && (next == "sender" || next == "broadcast")) {
            answer = next == "sender" ? SimCamera::Answer::Sender : SimCamera::Answer::Broadcast;
            ++i;
        } else if (a == "--camera" && i + 1 < argc && ParseCamera(argv[i + 1], &cam)) {
            cam.answer = answer;
            sim.cameras.push_back(cam);
            ++i;
        } else if (a == "--claim" && i + 1 < argc && ParseIp(argv[i + 1], &ip)) {
            sim.claims.push_back(ip);
            ++i;
        } else {
            std::fprintf(stderr, "usage: gigesim [--answer sender|broadcast] --camera MAC/IP/MASK/INFO [--camera ...] "
                                 "[--claim IP ...]\n");
            return 2;
        }
    }
    // The namespace, and with it the interface moved into it, must not outlive the caller.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 2;
    const ino_t before = NetnsOf("/proc/self/ns/net");
    if (unshare(CLONE_NEWNET) != 0 || NetnsOf("/proc/self/ns/net") == before || before == 0) {
        Print(std::string("error no network namespace of its own: ") + std::strerror(errno));
        return 3;
    }
    Print("netns " + std::to_string(getpid()));

    std::string pending;
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sim.raw, POLLIN, 0}};
        const int n = poll(fds, sim.raw >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        if (sim.raw >= 0 && (fds[1].revents & POLLIN)) {
            unsigned char frame[2048];
            sockaddr_ll from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = recvfrom(sim.raw, frame, sizeof frame, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got > 0 && from.sll_pkttype != PACKET_OUTGOING)
                sim.OnFrame(frame, int(got));
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[512];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            pending.append(buffer, size_t(got));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::istringstream line(pending.substr(0, end));
                pending.erase(0, end + 1);
                std::string command, arg;
                line >> command >> arg;
                uint32_t ip = 0;
                if (command == "quit") {
                    return 0;
                } else if (command == "attach") {
                    Print(sim.Attach(arg) ? "ready " + arg : "error cannot attach " + arg);
                } else if (command == "claim" && ParseIp(arg, &ip)) {
                    sim.claims.push_back(ip);
                    Print("claimed " + arg);
                } else if (command == "status") {
                    for (const SimCamera& cam : sim.cameras)
                        Print("camera " + MacText(cam.mac) + " " + IpText(cam.ip) + " " + IpText(cam.mask) + " " +
                              IpText(cam.gateway) + " " + cam.info);
                    Print("end");
                } else if (!command.empty()) {
                    Print("error unknown command " + command);
                }
            }
        }
    }
}
