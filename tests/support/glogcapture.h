#pragma once

#include <QMutex>
#include <QStringList>

#include <glog/logging.h>

// Collects the messages the program logs through glog in this process while it
// lives ("W " / "E " / "I " before each text, by severity).
class GlogCapture : public google::LogSink {
public:
    GlogCapture();
    ~GlogCapture() override;

    void send(google::LogSeverity severity, const char* full_filename, const char* base_filename, int line,
              const google::LogMessageTime& time, const char* message, size_t message_len) override;

    QStringList Lines() const;
    // The lines that contain every one of the given pieces.
    QStringList Matching(const QStringList& pieces) const;

private:
    mutable QMutex lock;
    QStringList lines;
};
