/*
 * Shows a field's text on a keypad and makes room for that line. Follow() swaps the watched field,
 * while Grow() shifts the keypad's child widgets once on the way in and once back.
 */
#include "uikit/typedecho.h"

#include "uikit/edit.h"
#include "uikit/kitmetrics.h"
#include "vision/imageglobals.h"

TypedEcho::TypedEcho(QWidget* owner) : QLabel(owner), keypad(owner), row(gShowW > 1024 ? 50 : 30)
{
    setFont(KitFont(gShowW > 1024 ? 30 : 17));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background:#FFFFFF;color:#000000;border:1px solid #3498DB;"));
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TypedEcho::Follow(Edit* edit)
{
    // Without this, edits in the former field would still refresh the line.
    disconnect(link);
    field = edit;
    if (!edit) {
        Grow(false);
        hide();
        return;
    }
    Grow(true);
    setText(edit->displayText());
    link = connect(edit, &QLineEdit::textChanged, this, [this] {
        if (field)
            setText(field->displayText());
    });
    setGeometry(5, 5, keypad->width() - 10, row - 5);
    show();
    raise();
}

void TypedEcho::Grow(bool grow)
{
    // Moving from one field to another must not grow the keypad twice. With a row of 50, a key at
    // y 10 goes to 60 once and later returns to 10.
    if (grow == grown)
        return;
    grown = grow;
    const int dy = grow ? row : -row;
    for (QObject* child : keypad->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != this)
            w->move(w->pos() + QPoint(0, dy));
    }
    keypad->resize(keypad->width(), keypad->height() + dy);
}
