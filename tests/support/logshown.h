#pragma once

#include <glog/logging.h>

// The program's log lines reach a capture while it lives (the tests keep glog quiet).
struct LogShown {
    int saved = FLAGS_minloglevel;
    LogShown() { FLAGS_minloglevel = google::GLOG_INFO; }
    ~LogShown() { FLAGS_minloglevel = saved; }
    LogShown(const LogShown&) = delete;
    LogShown& operator=(const LogShown&) = delete;
};
