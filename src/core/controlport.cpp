#include "core/controlport.h"

ControlPort* gpControlIO = nullptr;

// Filled in with the machine I/O link.
ControlPort::ControlPort() {}
ControlPort::~ControlPort() {}
void ControlPort::IOSetOut(int, int) {}
void ControlPort::IOResetAllOut() {}
void ControlPort::IOSetAllOut() {}
void ControlPort::IOFlashOut() {}
bool ControlPort::IOState(int, int) { return false; }
bool ControlPort::IOInTrigger(int) { return false; }
