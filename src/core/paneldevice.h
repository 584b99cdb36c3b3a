#pragma once

#include <functional>

// The panel's small device "/dev/led": display backlight and a byte of indicator LEDs.
// The device takes a request code and no argument; the data rides in the code's low bits.
//
// Without the device (gfLED not above 0, as everywhere outside the panel) nothing is
// sent, but the backlight flag and the LED byte still follow the calls, and each request
// is written to the program log, so the screen-off logic behaves as on the panel.

constexpr unsigned long kLcdOnRequest = 0x5A018B00UL;
constexpr unsigned long kLcdOffRequest = 0x5A018A00UL;
constexpr unsigned long kLedRequest = 0x5A018000UL;

// Backlight on (non-zero) or off; sets the main window's screen_off flag.
void LCDOnOff(int on);
// Sets LED bit `bit` to the lowest bit of `on`, keeping the others.
void LEDOnOff(int bit, int on);

// The LED byte last written (0xFF at start).
unsigned char LEDByte();
// The main window's screen_off flag (1 while the backlight is off); a flag of this
// module while no main window exists.
int& ScreenOffFlag();

// Where the requests go: the device by default. Tests install a recorder; an empty
// function restores the device. Returns the previous sink.
using PanelRequestSink = std::function<void(unsigned long request)>;
PanelRequestSink SetPanelRequestSink(PanelRequestSink sink);
// Puts the LED byte back to its start value (tests).
void ResetLEDByte();
