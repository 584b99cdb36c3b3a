#pragma once

#include <QString>

// The byte channel to the I/O board. The I/O thread only ever asks how much is
// waiting, reads at most that much and writes whole frames, so a fake channel can
// stand in for the serial port in tests.
class IOPort {
public:
    virtual ~IOPort() = default;
    // Bytes waiting to be read; 0 when none or when the port is not open.
    virtual int bytesAvailable() = 0;
    // Reads at most max bytes without waiting; returns the count read (0 on error).
    virtual int read(unsigned char* data, int max) = 0;
    // Writes len bytes; returns the count written, -1 on error.
    virtual int write(const unsigned char* data, int len) = 0;
    // Closes the channel and opens it again by its name (a device that went away and
    // came back is a new device); true when it is open afterwards.
    virtual bool reopen() { return false; }
};

// The board's serial port: raw 115200 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, read without waiting. Works on a serial device and on the slave
// side of a pseudo-terminal alike.
class TtyPort : public IOPort {
public:
    TtyPort() = default;
    ~TtyPort() override;
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;

    bool open(const QString& device);
    bool isOpen() const { return fd >= 0; }
    QString device() const { return name; }

    int bytesAvailable() override;
    int read(unsigned char* data, int max) override;
    int write(const unsigned char* data, int len) override;
    bool reopen() override;

private:
    int fd = -1;
    QString name;
};

// The board's port, created once by ComInit and never deleted.
extern TtyPort* gpCom;

// Creates gpCom on "/dev/ttyS<gisCOM>" (through the host seam) and opens it. A port
// that does not open is not an error here: no byte ever arrives and the I/O thread
// declares the link lost. Returns gpCom; a second call returns it unchanged.
TtyPort* ComInit();

// Writes one request to gpCom; the result of the write is not used.
void ComSend(int cmd, int value);
