#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The wire format of the plant link: how a message is framed for the client, how a
// reply of the client is read, and which message types the switch file turns off.
// Plain functions; the server and its sender thread use them.

// Message types of the link (0..20). Types 0, 3, 4, 12, 13 and 19 have no builder.
enum SendType : int {
    SEND_RECORD = 1,
    SEND_PARAM = 2,
    SEND_ALARM_PIC = 5,
    SEND_TEMP_PIC = 6,
    SEND_STATISTICS = 7,
    SEND_ROI_PARAM = 8,
    SEND_MEMORY_INFO = 9,
    SEND_MANUAL_STOP = 10,
    SEND_DEL_TEMP_PIC = 11,
    SEND_GET_PRODUCT = 14,
    SEND_SAVE_NG_VIDEO = 15,
    SEND_TEL_INFO = 16,
    SEND_GET_REMIND_LIST = 17,
    SEND_STATISTICS_ONCE = 18,
    SEND_CANCLE = 20,
};
constexpr int kSendTypes = 21;

// "<type>:<bytes of body>:..!" followed by the body. body is UTF-8 already.
QByteArray FrameMessage(int type, const QByteArray& body);

// One reply of the client, as one read of the socket delivered it.
struct LinkReply {
    enum Kind { None, Back, Heart, Reline, Answer };
    Kind kind = None;
    int session = 0;  // Answer: the request it answers (14 product names, 17 reminders)
    QString body;     // Answer: the text after the head
};

// The reply text of a read: the bytes up to the first zero byte, as UTF-8.
QString ReplyText(const char* data, qint64 size);

// Reads one reply: a head and a body separated by exactly one "\r\n\r\n"; the first
// head line says what it is. Anything else is None.
LinkReply ParseReply(const QString& text);

// The switches of the 21 message types from the switch file's content: all on, except
// a type whose member is the JSON literal false. Text that is no JSON leaves all on.
QMap<int, bool> ParseSendSwitches(const QByteArray& content);

// The client's side of the framing: splits the byte stream of framed messages into
// messages; an incomplete one waits for more bytes.
class LinkFrameReader {
public:
    void append(const QByteArray& bytes) { pending += bytes; }
    // The next whole message; false when none is complete yet or the stream is broken.
    bool next(int* type, QByteArray* body);
    // The stream holds something that is no header.
    bool broken() const { return bad; }

private:
    QByteArray pending;
    bool bad = false;
};
