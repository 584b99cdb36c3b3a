#pragma once

// GigE address tools the camera probe and the loss handling call before the camera
// libraries enumerate: cameras outside their network card's subnet get an address in it.

// Repairs the addresses of the GigE cameras on every IPv4 interface. -1 when no usable
// interface was found; otherwise the number of cameras that took a new address (the
// probe waits for them when above 0).
int RepairAllCameraIP();

// Makes the Hikvision GigE cameras reachable. -1 when the interface list cannot be
// read; otherwise the number of cameras left unreachable. Callers ignore the result
// and enumerate again afterwards.
int EnsureDeviceReach();
