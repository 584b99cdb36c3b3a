#pragma once

#include <cstdint>
#include <netinet/in.h>

// The pair of UDP sockets under a GigE discovery client or address sender: one bound
// to the interface address, which sends broadcasts to 255.255.255.255 at the given
// port and receives the answers sent to the asking address, and one bound to
// 255.255.255.255 at the same (random) local port, which receives the answers sent by
// broadcast. A camera chooses how it answers, in and out of the interface's subnet, so
// both are read.
class CBroadcastSocket {
public:
    // localIp in host order; port is where the commands go (3956).
    CBroadcastSocket(uint32_t localIp, uint16_t port);
    ~CBroadcastSocket();
    CBroadcastSocket(const CBroadcastSocket&) = delete;
    CBroadcastSocket& operator=(const CBroadcastSocket&) = delete;

    // The sendto result, or -1 without a send socket or where the program may not
    // send on this network (the sandbox).
    int send(const void* data, int length);
    // Bytes of one datagram (at most size) from either socket, 0 when nothing came
    // within 200 ms or the read failed, -1 without the sockets.
    int recv(void* buffer, int size);

    bool isOpen() const { return sendSocket >= 0 && recvSocket >= 0; }
    // The local port both sockets are bound to (0 when not open).
    uint16_t localPort() const { return isOpen() ? boundPort : 0; }

    static constexpr int kReceiveWaitMs = 200;

private:
    void Init();

    int sendSocket = -1;
    int recvSocket = -1;
    sockaddr_in destination{};
    uint32_t localIp = 0;
    uint16_t port = 0;
    uint16_t boundPort = 0;
    bool preferSendSocket = false;
};
