/*
 * Sends backlight and LED requests through one function, which prefers an installed sink, then the
 * open device, and otherwise only logs. The LED byte is remembered here because each LED request
 * carries all eight bits, so changing one needs the state of the others.
 */
#include "core/paneldevice.h"

#include "core/globals.h"
#include "core/windowlink.h"

#include <sys/ioctl.h>

#include <utility>

#include <glog/logging.h>

namespace {

unsigned char gLedByte = 0xFF;

PanelRequestSink& sink()
{
    static PanelRequestSink s;
    return s;
}

void Send(unsigned long request)
{
    if (sink()) {
        sink()(request);
        return;
    }
    if (gfLED > 0) {
        ::ioctl(gfLED, request);
        return;
    }
    VLOG(1) << "panel device absent, request 0x" << std::hex << request << " kept";
}

}  // namespace

int& ScreenOffFlag()
{
    return *MainWindowLink().screenOff;
}

void LCDOnOff(int on)
{
    Send(on ? kLcdOnRequest : kLcdOffRequest);
    ScreenOffFlag() = on ? 0 : 1;
    LOG(INFO) << "backlight " << (on ? "on" : "off");
}

void LEDOnOff(int bit, int on)
{
    if (bit < 0 || bit > 7)
        return;
    const unsigned char mask = static_cast<unsigned char>(1u << bit);
    // Starting from 0xFF, switching bit 2 off gives 0xFB and the request 0x5A0180FB.
    gLedByte = (on & 1) ? (gLedByte | mask) : (gLedByte & ~mask);
    Send(kLedRequest | gLedByte);
}

unsigned char LEDByte()
{
    return gLedByte;
}

PanelRequestSink SetPanelRequestSink(PanelRequestSink s)
{
    return std::exchange(sink(), std::move(s));
}

void ResetLEDByte()
{
    gLedByte = 0xFF;
}
