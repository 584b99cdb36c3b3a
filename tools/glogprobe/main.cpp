// Test helper: sets the program log up in a folder as the start-up does, writes the
// given lines as INFO and, with "--signal N" at the end, raises signal N, so that the
// failure dump can be looked for ("--crash" is "--signal 11", SIGSEGV). glog is set up
// once per process, so each test case runs this in a process of its own.
//
//   glogprobe <folder> [line ...] [--crash | --signal N]

#include "core/glog.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <glog/logging.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    new GLog(argv[1], argv, nullptr);
    int signo = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crash") == 0)
            signo = SIGSEGV;
        else if (std::strcmp(argv[i], "--signal") == 0 && i + 1 < argc)
            signo = std::atoi(argv[++i]);
        else
            LOG(INFO) << argv[i];
    }
    if (signo != 0)
        std::raise(signo);
    return 0;
}
