// Test helper: sets the program log up in a folder as the start-up does, writes the
// given lines as INFO and, with "--crash" as the last argument, dies on SIGSEGV so
// the failure dump can be looked for. glog is set up once per process, so each test
// case runs this in a process of its own.
//
//   glogprobe <folder> [line ...] [--crash]

#include "core/glog.h"

#include <csignal>
#include <cstring>

#include <glog/logging.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    new GLog(argv[1], argv, nullptr);
    bool crash = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crash") == 0)
            crash = true;
        else
            LOG(INFO) << argv[i];
    }
    if (crash)
        std::raise(SIGSEGV);
    return 0;
}
