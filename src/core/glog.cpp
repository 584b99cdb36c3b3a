#include "core/glog.h"

#include <glog/logging.h>

GLog::GLog(const std::string& dir, char** argv, QObject*)
{
    FLAGS_log_dir = dir;
    FLAGS_logbufsecs = 0;
    google::InitGoogleLogging(argv[0]);
}

GLog::~GLog()
{
    google::ShutdownGoogleLogging();
}

void GLog::SignalHandle(const char* data, int size)
{
    LOG(INFO) << std::string(data, size);
}
