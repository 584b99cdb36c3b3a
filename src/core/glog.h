#pragma once

#include <string>

class QObject;

// glog set-up: files in the given folder, INFO lines unbuffered.
class GLog {
public:
    GLog(const std::string& dir, char** argv, QObject* parent);
    ~GLog();

    // glog's failure writer: the crash dump lands in the glog files as INFO lines.
    static void SignalHandle(const char* data, int size);
};
