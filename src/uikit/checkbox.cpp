#include "uikit/checkbox.h"

#include "uikit/kitmetrics.h"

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
    if (fitting)
        return;
    fitting = true;
    const KitMetrics& m = Kit();
    QFont f = font();
    f.setPixelSize(m.checkFont);
    setFont(f);
    if (sizeHint().width() > width()) {
        f.setPixelSize(m.checkFontNarrow);
        setFont(f);
    }
    fitting = false;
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
