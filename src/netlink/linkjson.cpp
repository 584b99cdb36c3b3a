/*
 * Builds JSON members and prints documents for the link's messages. The text helpers all end in
 * cJSON_CreateString, which copies up to a zero byte, so a text holding one is cut there.
 */
#include "netlink/linkjson.h"

#include <cstring>

void ccJSON_AddItemToObject(cJSON* object, const char* name, const long& value)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateNumber(double(value)));
}

void ccJSON_AddItemToObject(cJSON* object, const char* name, const QString& text)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(text.toLatin1().constData()));
}

QByteArray StoredBytes(const char* text, int size)
{
    // memchr stops at size, so a full buffer without a terminator is not read past its end.
    const void* zero = std::memchr(text, 0, size_t(size));
    return QByteArray(text, zero ? int(static_cast<const char*>(zero) - text) : size);
}

void AddStoredText(cJSON* object, const char* name, const char* text, int size)
{
    AddUtf8Text(object, name, StoredBytes(text, size));
}

void AddUtf8Text(cJSON* object, const char* name, const QByteArray& text)
{
    cJSON_AddItemToObject(object, name, cJSON_CreateString(text.constData()));
}

QByteArray PrintBody(const cJSON* document)
{
    char* printed = cJSON_Print(document);
    if (!printed)
        return QByteArray();
    // The print is cJSON's own allocation, so it is copied before being freed.
    QByteArray body(printed);
    cJSON_free(printed);
    return body;
}
