#pragma once

#include <QLabel>
#include <QPointer>
#include <QSize>

class Edit;

// A line along the top of a keypad that shows what the field it types into holds, as
// the field shows it (a password as dots). Only a keypad that must lie over its field
// shows it: the keypad grows by the line and its keys move down under it.
class TypedEcho : public QLabel {
    Q_OBJECT
public:
    explicit TypedEcho(QWidget* keypad);

    // Follows the field, or with nullptr goes and gives the keys their place back.
    void Follow(Edit* field);
    bool Following() const { return !field.isNull(); }

private:
    void Grow(bool grow);

    QWidget* keypad;
    QPointer<Edit> field;
    QMetaObject::Connection link;
    bool grown = false;
    int row;
};
