#include "uikit/heldstorebox.h"

#include "core/catalogue.h"
#include "uikit/kitmetrics.h"
#include "uikit/messagebox.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStringList>

namespace {

constexpr int kEntry = 1034;  // "%1 is held by another program. Waiting for it..."
constexpr int kLanguages = 3;

}  // namespace

HeldStoreBox::HeldStoreBox(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    resize(Kit().box);
}

QString HeldStoreBox::TextFor(const QString& file)
{
    QStringList texts;
    for (int lan = 0; lan < kLanguages; ++lan)
        texts << LanStr(kEntry, lan).arg(file);
    return texts.join(QLatin1Char('\n'));
}

void HeldStoreBox::SetFile(const QString& file)
{
    message = TextFor(file);
    update();
}

void HeldStoreBox::showEvent(QShowEvent* event)
{
    // The screen's own size: the main window that sets the panel's geometry may not
    // be built yet.
    const QSize size = Kit().box;
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(QPoint(0, 0), size);
    setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
    QDialog::showEvent(event);
}

void HeldStoreBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
    p.setPen(Qt::red);
    QFont font(QStringLiteral("wqy-microhei"));
    // Three languages share the box that holds one elsewhere.
    font.setPixelSize(Kit().boxTextFont * 3 / 4);
    p.setFont(font);
    const int margin = Kit().boxTextFont / 2;
    p.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, message);
    PaintBoxFrame(p, this);
}
