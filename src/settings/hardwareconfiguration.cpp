/*
 * Turns a hardware description file into key and value pairs for display. ReadConfigurationFile()
 * limits the bytes and drops a line cut by that limit, then ParseConfiguration() limits the
 * entries.
 */
#include "settings/hardwareconfiguration.h"

#include <QFile>

#include <glog/logging.h>

ConfigurationEntries ParseConfiguration(const QString& text)
{
    ConfigurationEntries entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // A file written on another system keeps its carriage returns.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (entries.size() >= kConfigurationMaxEntries) {
            LOG(WARNING) << "hardware description: entries after the first " << kConfigurationMaxEntries
                         << " are not shown";
            break;
        }
        // The split yields at least one field, so index 0 exists. "Frame_rate", a tab and "30_fps"
        // become the key "Frame rate" and the value "30 fps".
        const QStringList fields = line.split(QLatin1Char('\t'));
        QString key = fields.at(0);
        QString value = fields.size() > 1 ? fields.at(1) : QString();
        key.replace(QLatin1Char('_'), QLatin1Char(' '));
        value.replace(QLatin1Char('_'), QLatin1Char(' '));
        entries.append({key, value});
    }
    return entries;
}

bool ReadConfigurationFile(const QString& path, ConfigurationEntries& entries)
{
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.read(kConfigurationMaxBytes);
    // A file of exactly 65536 bytes is at its end here and is kept whole.
    if (!file.atEnd()) {
        LOG(WARNING) << "hardware description " << path.toStdString() << ": only its first "
                     << kConfigurationMaxBytes << " bytes are read";
        // The cut may fall inside a line: that line goes with the rest.
        data.truncate(data.lastIndexOf('\n') + 1);
    }
    entries = ParseConfiguration(QString::fromUtf8(data));
    return true;
}

QString ConfigurationCameraCount(int cameraId, int cameras)
{
    return QString::number(cameraId != 0 ? cameras : 0);
}
