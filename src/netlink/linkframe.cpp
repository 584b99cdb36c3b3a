/*
 * Builds and reads the byte formats of the link. FrameMessage and LinkFrameReader::next are the
 * two ends of one format: the first writes the header that the second parses, so both must change
 * together. The client's replies take another path, where ReplyText turns raw bytes into text and
 * ParseReply sorts that text by kind.
 */
#include "netlink/linkframe.h"

#include <QStringList>

#include <cjson/cJSON.h>

#include <cstring>

QByteArray FrameMessage(int type, const QByteArray& body)
{
    QByteArray frame = QByteArray::number(type);
    frame += ':';
    // Counts bytes, not characters, because the reader cuts the body by this number: type 10 with
    // body "abc" becomes "10:3:..!abc".
    frame += QByteArray::number(body.size());
    frame += ":..!";
    frame += body;
    return frame;
}

QString ReplyText(const char* data, qint64 size)
{
    const void* zero = std::memchr(data, 0, size_t(size));
    const qint64 length = zero ? static_cast<const char*>(zero) - data : size;
    return QString::fromUtf8(data, length);
}

LinkReply ParseReply(const QString& text)
{
    LinkReply reply;
    const QStringList parts = text.split(QStringLiteral("\r\n\r\n"));
    // A second blank line, even inside the body, also makes the reply None.
    if (parts.size() != 2)
        return reply;
    const QStringList head = parts.at(0).split(QStringLiteral("\r\n"));
    const QString& first = head.at(0);
    if (first.contains(QLatin1String("/back/"))) {
        reply.kind = LinkReply::Back;
    } else if (first.contains(QLatin1String("/heart/"))) {
        reply.kind = LinkReply::Heart;
    } else if (first.contains(QLatin1String("/reline/"))) {
        reply.kind = LinkReply::Reline;
    } else {
        int session = 0;
        for (const QString& line : head) {
            if (!line.contains(QLatin1String("SessionId")))
                continue;
            const QStringList pair = line.split(':');
            // A line with a further colon is skipped, and a value that is no number gives 0, which
            // leaves the reply None.
            if (pair.size() == 2)
                session = pair.at(1).toInt();
        }
        if (session == 14 || session == 17) {
            reply.kind = LinkReply::Answer;
            reply.session = session;
            reply.body = parts.at(1);
        }
    }
    return reply;
}

QMap<int, bool> ParseSendSwitches(const QByteArray& content)
{
    QMap<int, bool> switches;
    for (int type = 0; type < kSendTypes; ++type)
        switches.insert(type, true);
    const QByteArray text = content.left(content.indexOf('\0') < 0 ? content.size() : content.indexOf('\0'));
    cJSON* root = cJSON_Parse(text.constData());
    if (!root)
        return switches;
    for (int type = 0; type < kSendTypes; ++type) {
        const cJSON* member = cJSON_GetObjectItem(root, QByteArray::number(type).constData());
        // A missing member, a 0 or the string "false" leaves the type on.
        if (member && cJSON_IsFalse(member))
            switches[type] = false;
    }
    cJSON_Delete(root);
    return switches;
}

bool LinkFrameReader::next(int* type, QByteArray* body)
{
    // Once set, bad stays set, since the start of the next message can no longer be found.
    if (bad)
        return false;
    const int end = pending.indexOf(":..!");
    if (end < 0) {
        bad = pending.size() > 32;  // a header is short
        return false;
    }
    const QList<QByteArray> parts = pending.left(end).split(':');
    bool typeOk = false;
    bool lengthOk = false;
    const int t = parts.size() == 2 ? parts.at(0).toInt(&typeOk) : 0;
    const qint64 length = parts.size() == 2 ? parts.at(1).toLongLong(&lengthOk) : 0;
    if (!typeOk || !lengthOk || length < 0) {
        bad = true;
        return false;
    }
    // For "10:3:..!abc" end is 4 and start is 8, so 11 bytes are removed. Until the body is
    // complete nothing is consumed, and the next call parses the header again.
    const qint64 start = end + 4;
    if (pending.size() - start < length)
        return false;
    *type = t;
    *body = pending.mid(start, length);
    pending.remove(0, start + length);
    return true;
}
