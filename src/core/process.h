#pragma once

// Clears the run flag and waits 1 s; called before an ordered reboot.
void StopWTD();
// Clears the run flag, waits 1 s and ends the process with code.
[[noreturn]] void Exit(int code);
// Timing aid: prints the milliseconds since the previous call.
void CaclTime();
