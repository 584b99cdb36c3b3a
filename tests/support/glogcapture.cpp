/*
 * Registers itself with glog while it lives and keeps each message as one line. The mutex guards
 * the list because messages can come from whichever thread logs.
 */
#include "support/glogcapture.h"

GlogCapture::GlogCapture()
{
    google::AddLogSink(this);
}

GlogCapture::~GlogCapture()
{
    google::RemoveLogSink(this);
}

void GlogCapture::send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
                       const char* message, size_t message_len)
{
    static const char kind[] = {'I', 'W', 'E', 'F'};
    const QString text = QString::fromUtf8(message, qsizetype(message_len));
    QMutexLocker l(&lock);
    lines << QString(QLatin1Char(kind[severity & 3])) + QLatin1Char(' ') + text;
}

QStringList GlogCapture::Lines() const
{
    QMutexLocker l(&lock);
    return lines;
}

QStringList GlogCapture::Matching(const QStringList& pieces) const
{
    QStringList out;
    // Lines() hands over a copy, so the search runs without the lock. No pieces at all match every
    // line.
    for (const QString& line : Lines()) {
        bool all = true;
        for (const QString& piece : pieces)
            all = all && line.contains(piece);
        if (all)
            out << line;
    }
    return out;
}
