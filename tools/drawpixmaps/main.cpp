// Draws the shared pixmaps of "./images/" into the folder given as argument.
// They are made at build time so that no binary picture lives in the repository.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Colours shared by several pictures, so that frames and accents match across the set; tones used
// in one place are written where they are used.
const QColor kPanel(0x1e, 0x27, 0x33);
const QColor kPanelLight(0x2f, 0x3d, 0x4f);
const QColor kAccent(0x34, 0x98, 0xdb);
const QColor kFrame(0xdc, 0xe4, 0xec);

QImage canvas(int w, int h)
{
    // QImage leaves its pixels uninitialised when made from a size, so the fill is needed: without
    // it the corners outside a rounded box would show leftover memory. The alpha channel keeps
    // those corners see-through.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

bool save(const QImage& img, const QString& dir, const char* name)
{
    const QString path = QDir(dir).filePath(QLatin1String(name));
    // The format is named, so it doesn't depend on the suffix. A failure is reported with its path
    // and handed back, which lets main go on with the other pictures.
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage background()
{
    QImage img = canvas(1024, 768);
    QPainter p(&img);
    // The gradient's end point repeats the canvas height; change both together, or the lower
    // colour is reached too early or never.
    QLinearGradient g(0, 0, 0, 768);
    g.setColorAt(0, kPanelLight);
    g.setColorAt(1, kPanel);
    p.fillRect(img.rect(), g);
    return img;
}

QImage title()
{
    QImage img = canvas(1024, 48);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, QColor(0x3c, 0x5a, 0x7d));
    g.setColorAt(1, QColor(0x22, 0x35, 0x4b));
    p.fillRect(img.rect(), g);
    // Covers rows 46 and 47, the last two of 48, so it has to come after the gradient.
    p.fillRect(0, 46, 1024, 2, kAccent);
    return img;
}

QImage line()
{
    QImage img = canvas(1024, 2);
    QPainter p(&img);
    // A light row over a dark one makes the line look engraved. The two rows fill the canvas, so
    // no pixel stays transparent.
    p.fillRect(0, 0, 1024, 1, QColor(0x5d, 0x6d, 0x7e));
    p.fillRect(0, 1, 1024, 1, QColor(0x10, 0x16, 0x1d));
    return img;
}

QImage roundedBox(int w, int h, const QColor& fill, const QColor& frame)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(frame, 2));
    p.setBrush(fill);
    // A pen of width 2 reaches 1 pixel to either side of the outline, hence the inset of 1. For a
    // 120 x 44 box the outline runs from 1 to 119 and 1 to 43, and the frame just touches the
    // picture's edges uncut.
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    return img;
}

// Both states have the same size and shape and differ only in gradient and frame colour, so
// exchanging the pictures doesn't move the outline.
QImage button(bool pressed)
{
    QImage img = canvas(120, 60);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 60);
    g.setColorAt(0, pressed ? QColor(0x1f, 0x6f, 0xa8) : QColor(0x4a, 0x6f, 0x96));
    g.setColorAt(1, pressed ? QColor(0x15, 0x4d, 0x75) : QColor(0x2c, 0x45, 0x62));
    p.setPen(QPen(pressed ? kAccent : kFrame, 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 118, 58), 8, 8);
    return img;
}

QImage lamp(bool on)
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and left of the lamp's own centre at (16, 16), which gives a
    // highlight. Beyond the radius of 16 the end colour simply continues, so the lower right rim
    // has one even tone.
    QRadialGradient g(12, 12, 16);
    g.setColorAt(0, on ? QColor(0xb8, 0xff, 0xb0) : QColor(0x9a, 0xa4, 0xae));
    g.setColorAt(1, on ? QColor(0x1e, 0xa0, 0x2a) : QColor(0x3a, 0x42, 0x4a));
    p.setPen(QPen(QColor(0x10, 0x16, 0x1d), 2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, 28, 28));
    return img;
}

// The slider paints the groove (sliderd) over the track's whole width, the fill
// (slideru) inside it up to the value, and the handle (slidert) as a narrow upright bar.
QImage sliderGroove()
{
    QImage img = canvas(300, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x16, 0x1d), 2));
    p.setBrush(QColor(0x2a, 0x36, 0x44));
    p.drawRoundedRect(QRectF(1, 1, 298, 38), 8, 8);
    return img;
}

QImage sliderFill()
{
    QImage img = canvas(300, 24);
    QPainter p(&img);
    // The colours change only from top to bottom, so the fill looks the same wherever it is cut
    // off or stretched in width.
    QLinearGradient g(0, 0, 0, 24);
    g.setColorAt(0, QColor(0x5d, 0xb5, 0xf0));
    g.setColorAt(1, QColor(0x1f, 0x6f, 0xa8));
    p.fillRect(img.rect(), g);
    return img;
}

QImage sliderHandle()
{
    QImage img = canvas(10, 60);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x16, 0x1d), 1));
    p.setBrush(kFrame);
    // With a pen of width 1 the half-pixel inset puts the stroke on whole pixels: an edge at 0.5
    // covers 0 to 1. At whole coordinates it would blur over two.
    p.drawRoundedRect(QRectF(0.5, 0.5, 9, 59), 3, 3);
    return img;
}

QImage checkMark()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFrame, 2));
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    // The wide white pen replaces the frame's pen only after the box is drawn. A polyline is not
    // filled, so the accent brush doesn't close the tick into a triangle.
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(8, 16), QPointF(14, 23), QPointF(24, 9)}));
    return img;
}

// The step arrows of the date and time editors: pointing right (up) or left (down).
QImage stepArrow(bool right)
{
    QImage img = canvas(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(2, 2, 36, 36), 6, 6);
    p.setBrush(Qt::white);
    // The upright side of the triangle is at a and its tip at b. The two cases mirror each other
    // about the middle at x = 20: 14 becomes 26 and 27 becomes 13.
    const qreal a = right ? 14 : 26;
    const qreal b = right ? 27 : 13;
    p.drawPolygon(QPolygonF({QPointF(a, 10), QPointF(b, 20), QPointF(a, 30)}));
    return img;
}

// A round view button with a symbol drawn by the given routine.
template <class Symbol>
QImage viewButton(Symbol symbol)
{
    QImage img = canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFrame, 2));
    // An alpha of 220 out of 255 lets about 14 percent of what lies beneath show through.
    p.setBrush(QColor(0x2c, 0x45, 0x62, 220));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    // The symbol starts with this white pen and brush. It may change them or the coordinates
    // without restoring anything, because the painter is not used after the call.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    symbol(p);
    return img;
}

// The path points up around the origin, with the tip at y = -18 since y grows downwards. Positive
// angles turn clockwise, so 90 points right and -90 left.
void arrow(QPainter& p, qreal angle)
{
    // The shift comes before the turn so that the arrow turns about the button's centre; the other
    // way round the shift itself would be turned.
    p.translate(32, 32);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(0, -18);
    path.lineTo(14, 0);
    path.lineTo(5, 0);
    path.lineTo(5, 16);
    path.lineTo(-5, 16);
    path.lineTo(-5, 0);
    path.lineTo(-14, 0);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.drawPath(path);
}

void magnifier(QPainter& p, bool plus)
{
    // The white brush set by viewButton would fill the lens and hide the white sign in it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(28, 28), 13, 13);
    p.drawLine(QPointF(38, 38), QPointF(48, 48));
    // The sign gets a thinner pen than lens and handle. Its level bar is drawn in both cases, and
    // the upright one makes a plus of it.
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 28), QPointF(35, 28));
    if (plus)
        p.drawLine(QPointF(28, 21), QPointF(28, 35));
}

// The button bar's logo: a camera eye over the mould's two halves.
QImage logo()
{
    QImage img = canvas(230, 110);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFrame, 3));
    p.setBrush(QColor(0x22, 0x35, 0x4b));
    p.drawRoundedRect(QRectF(4, 8, 222, 94), 14, 14);
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(26, 30, 26, 50));
    p.drawRect(QRectF(60, 30, 26, 50));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(160, 55), 34, 22);
    // The pupil takes the body's colour and shares the eye's centre; it must be painted after the
    // white ellipse, which would cover it.
    p.setBrush(QColor(0x22, 0x35, 0x4b));
    p.drawEllipse(QPointF(160, 55), 13, 13);
    return img;
}

// The I/O strip's disk icon while the image disk is mounted.
QImage disk()
{
    QImage img = canvas(50, 50);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFrame, 2));
    p.setBrush(QColor(0x3c, 0x5a, 0x7d));
    p.drawRoundedRect(QRectF(12, 4, 26, 42), 4, 4);
    p.setBrush(QColor(0xd0, 0xd6, 0xdc));
    p.drawRect(QRectF(17, 4, 16, 10));
    p.setBrush(QColor(0x1e, 0xa0, 0x2a));
    p.drawEllipse(QPointF(25, 34), 4, 4);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt takes the options it knows out of argc and argv here, so the count below sees only what
    // is left.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: drawpixmaps <folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Makes missing parent folders too. The result isn't checked here: if the folder can't be
    // made, the saves below fail and report it.
    QDir().mkpath(dir);

    bool ok = true;
    // The &= evaluates its right side even when ok is already false, so one failed picture doesn't
    // keep the rest from being written; the exit code is then 1.
    ok &= save(background(), dir, "background.png");
    ok &= save(title(), dir, "title.png");
    ok &= save(line(), dir, "line.png");
    ok &= save(roundedBox(120, 44, QColor(0x10, 0x16, 0x1d), kFrame), dir, "edit.png");
    ok &= save(sliderFill(), dir, "slideru.png");
    ok &= save(sliderGroove(), dir, "sliderd.png");
    ok &= save(sliderHandle(), dir, "slidert.png");
    ok &= save(checkMark(), dir, "check.png");
    ok &= save(stepArrow(true), dir, "right.png");
    ok &= save(stepArrow(false), dir, "left.png");
    ok &= save(button(false), dir, "buttonu.png");
    ok &= save(button(true), dir, "buttond.png");
    // The I/O strip draws OUT0.png for a terminal that is on, OUT1.png for one that is off.
    ok &= save(lamp(false), dir, "OUT1.png");
    ok &= save(lamp(true), dir, "OUT0.png");
    ok &= save(viewButton([](QPainter& p) {
                   // Without the white fill the square stays an outline and the point shows inside
                   // it as a round dot, as wide as the pen.
                   p.setBrush(Qt::NoBrush);
                   p.drawRect(QRectF(20, 20, 24, 24));
                   p.drawPoint(QPointF(32, 32));
               }),
               dir, "Origin.png");
    ok &= save(viewButton([](QPainter& p) { arrow(p, 0); }), dir, "MoveUp.png");
    ok &= save(viewButton([](QPainter& p) { arrow(p, 180); }), dir, "MoveDown.png");
    ok &= save(viewButton([](QPainter& p) { arrow(p, -90); }), dir, "MoveLeft.png");
    ok &= save(viewButton([](QPainter& p) { arrow(p, 90); }), dir, "MoveRight.png");
    ok &= save(viewButton([](QPainter& p) { magnifier(p, true); }), dir, "EnlargeScale.png");
    ok &= save(viewButton([](QPainter& p) { magnifier(p, false); }), dir, "ReductionScale.png");
    ok &= save(logo(), dir, "logo2.png");
    ok &= save(disk(), dir, "disk.png");
    return ok ? 0 : 1;
}
