/*
 * A check box that fits its caption to its width. Each resize runs FitCaption, which starts from
 * the full font and the caption as given, then tries the narrower font and at last a break into
 * two lines. The wrapped text and its source are remembered so that the next resize can undo the
 * break.
 */
#include "uikit/checkbox.h"

#include "uikit/kitmetrics.h"

#include <QFontMetrics>

#include <algorithm>

CheckBox::CheckBox(QWidget* parent, const QString& text) : QCheckBox(text, parent)
{
    const KitMetrics& m = Kit();
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    setPalette(pal);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(m.checkFont);
    setFont(font);
    setStyleSheet(QStringLiteral("QCheckBox::indicator {width: %1px; height: %2px;} "
                                 "QCheckBox::indicator:checked {border-image: url(images/check.png);}")
                      .arg(m.checkIndicator)
                      .arg(m.checkIndicator));
    installEventFilter(this);
}

void CheckBox::FitCaption()
{
    // A resize caused by setText or setFont below would come back here through resizeEvent; the
    // flag stops that recursion.
    if (fitting)
        return;
    fitting = true;
    // Start again from the caption as given: a break this box put in is taken out.
    if (!wrappedFrom.isEmpty() && text() == wrapped)
        setText(wrappedFrom);
    // If the text was changed from outside since the break, it no longer equals wrapped and is
    // kept as the new caption.
    wrappedFrom.clear();
    const KitMetrics& m = Kit();
    QFont f = font();
    f.setPixelSize(m.checkFont);
    setFont(f);
    if (sizeHint().width() > width()) {
        f.setPixelSize(m.checkFontNarrow);
        setFont(f);
    }
    if (sizeHint().width() > width()) {
        const QString whole = text();
        const QString twoLines = TwoLines(QFontMetrics(f), whole);
        if (!twoLines.isEmpty()) {
            // The size hint depends on the text, so the break is set first, measured, and taken
            // back if it is too wide or too high.
            setText(twoLines);
            if (sizeHint().width() <= width() && sizeHint().height() <= height()) {
                wrappedFrom = whole;
                wrapped = twoLines;
            } else {
                setText(whole);
            }
        }
    }
    fitting = false;
}

QString CheckBox::TwoLines(const QFontMetrics& metrics, const QString& caption)
{
    // Between words where there are any (a Chinese caption has none: between any two
    // characters), where the longer line is shortest.
    QList<int> breaks;
    for (int i = 1; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' '))
            breaks << i;
    }
    if (breaks.isEmpty()) {
        for (int i = 1; i < caption.size(); ++i)
            breaks << i;
    }
    QString best;
    int bestWidth = 0;
    // For "Set alarm limits" the breaks are 3 and 9. The longer lines are "alarm limits" and "Set
    // alarm", so 9 wins. A tie keeps the earlier break, and a caption under two characters gives
    // an empty result.
    for (int at : breaks) {
        const QString first = caption.left(at).trimmed();
        const QString second = caption.mid(at).trimmed();
        const int width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (best.isEmpty() || width < bestWidth) {
            best = first + QLatin1Char('\n') + second;
            bestWidth = width;
        }
    }
    return best;
}

void CheckBox::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    FitCaption();
}

bool CheckBox::eventFilter(QObject* watched, QEvent* event)
{
    return QCheckBox::eventFilter(watched, event);
}
