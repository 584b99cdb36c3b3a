#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class WizardPara;
struct ParamField;

// One member of the parameter message, in message order. Its value comes from the
// parameter record's field table: the field named `field`, or the member's own name.
struct ParamMessageMember {
    enum class Kind {
        Word,       // element `element` of an integer field
        Text,       // a stored text field
        Address,    // four integer elements as "a.b.c.d"
        NoAddress,  // "0.0.0.0"
        One,        // the number 1
        DeviceId,   // the device id
    };
    const char* member;
    Kind kind = Kind::Word;
    const char* field = nullptr;
    int element = 0;

    // The field the value is read from; null for members that read none.
    const ParamField* source() const;
};

const std::vector<ParamMessageMember>& ParamMessageMembers();

// The parameter message's body for the record para: its members, then the eight
// camera slots with their settings, counters and bound serial numbers.
QByteArray ParamMessageBody(const WizardPara& para, const QString& deviceId);
