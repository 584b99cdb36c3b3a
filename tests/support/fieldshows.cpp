/*
 * Measures a number field from the cursor positions it reports: the cursor is put at both ends of
 * the text and the distance between them is compared with the width the font needs. The unit label
 * is then checked against the end found. Each failed check adds one line, so a field that passes
 * both gives an empty string.
 */
#include "support/fieldshows.h"

#include "uikit/edit.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

QString Where(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the field draws the cursor standing at `position` (in the middle of the rectangle
// the field reports for it).
int CursorX(EditParam* field, int position)
{
    field->setCursorPosition(position);
    field->repaint();
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

}  // namespace

QString FieldTextCut(EditParam* field, const QString& what)
{
    const QString text = field->text();
    const QFontMetrics metrics(field->font());
    const int cursor = field->cursorPosition();
    const int end = CursorX(field, int(text.size()));
    const int start = CursorX(field, 0);
    // Measuring moved the cursor, so put it back.
    field->setCursorPosition(cursor);
    QStringList cut;
    // One pixel is allowed for rounding: a text needing 60 px passes with its ends 59 px apart and
    // counts as cut at 58.
    if (end - start < metrics.horizontalAdvance(text) - 1 || start < 2) {
        cut << QStringLiteral("%1: the text \"%2\" runs from x %3 to %4 in a field %5 px wide, needs %6 px")
                   .arg(what, text)
                   .arg(start)
                   .arg(end)
                   .arg(field->width())
                   .arg(metrics.horizontalAdvance(text));
    }
    if (QLabel* unit = field->UnitLabel()) {
        const QRect at = unit->geometry();
        const int unitPx = unit->fontMetrics().horizontalAdvance(unit->text());
        if (!(field->rect().adjusted(2, 0, -2, 0).contains(at) && at.x() >= end && unitPx <= at.width())) {
            cut << QStringLiteral("%1: unit \"%2\" at %3 (%4 px), the text \"%5\" ends at x %6, field %7")
                       .arg(what, unit->text(), Where(at))
                       .arg(unitPx)
                       .arg(text)
                       .arg(end)
                       .arg(Where(field->rect()));
        }
    }
    return cut.join(QLatin1Char('\n'));
}
