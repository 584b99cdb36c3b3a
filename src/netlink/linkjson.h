#pragma once

#include <QByteArray>
#include <QString>

#include <cjson/cJSON.h>

#include <memory>

// Building the JSON bodies of the link's messages. A body is cJSON's formatted print
// of the document, members in the order they were added.

struct CJsonDelete {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using CJsonDoc = std::unique_ptr<cJSON, CJsonDelete>;

// A number member.
void ccJSON_AddItemToObject(cJSON* object, const char* name, const long& value);
// A text member made from the Latin-1 form of text (other characters become '?').
void ccJSON_AddItemToObject(cJSON* object, const char* name, const QString& text);

// Stored 8-bit text (UTF-8) up to its first zero byte, never past size bytes.
QByteArray StoredBytes(const char* text, int size);
template <int N>
QByteArray StoredBytes(const char (&text)[N])
{
    return StoredBytes(text, N);
}

// A text member made of stored 8-bit text (UTF-8), taken up to its first zero byte
// and never past size bytes.
void AddStoredText(cJSON* object, const char* name, const char* text, int size);
// A text member from UTF-8 text.
void AddUtf8Text(cJSON* object, const char* name, const QByteArray& text);

// The formatted print of the document: the body as it goes out.
QByteArray PrintBody(const cJSON* document);
