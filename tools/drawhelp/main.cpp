// Draws the help pages of the help screen: "help/" in simplified Chinese and "help-en/"
// in English, eight pages each, page 6 the alarm page. Made at build time, so that no
// binary picture lives in the repository.
//   drawhelp <folder> [<width>x<height>]      pages of the given size (1920x1080)

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// Paints every help page from a table of strings and a few simplified drawings, and stores each as
// a PNG. main goes through two languages and eight pages; DrawPage lays out the title, the wrapped
// text and the page number, and gives the area on the right to DrawDiagram, which picks a drawing
// by page index. That zero-based index ties together the text table, the diagram switch and the
// file name, so moving a page means changing the table and the switch together. The drawing
// functions share one QPainter and change its pen, brush and font without restoring them.
const QColor kBackTop(0x14, 0x1d, 0x29);
const QColor kBackBottom(0x23, 0x31, 0x44);
const QColor kTitle(0xff, 0xd8, 0x4a);
const QColor kText(0xe8, 0xee, 0xf4);
const QColor kMuted(0x8f, 0xa3, 0xb8);
const QColor kAccent(0x34, 0x98, 0xdb);
const QColor kOk(0x2e, 0xcc, 0x71);
const QColor kNg(0xe7, 0x4c, 0x3c);

// One page in one language, as UTF-8 literals. A null entry ends the lines early; a page with
// seven lines, such as the contents page, has no null and ends with the array.
struct PageText {
    const char* title;
    const char* lines[7];
};

// [page][language 0 Chinese, 1 English]
const PageText kPages[8][2] = {
    {{"帮助目录",
      {"1  主画面", "2  开始与停止检测", "3  重新采样", "4  检测区域", "5  系统参数", "6  报警处理",
       "7  相机顺序与硬件信息"}},
     {"Contents",
      {"1  The main screen", "2  Starting and stopping detection", "3  Resampling", "4  Detection regions",
       "5  System settings", "6  When an alarm comes", "7  Camera order and hardware"}}},
    {{"主画面",
      {"左侧是各相机的实时画面和检测区域。", "右侧按钮栏：多画面、开始/停止检测、系统参数、", "重新采样、区域设置、统计、帮助。",
       "点击相机画面可显示按钮栏，两分钟无操作后自动隐藏。", "底部状态栏显示输入输出状态和检测计数。", nullptr, nullptr}},
     {"The main screen",
      {"On the left: the live image of every camera with its regions.",
       "On the right, the button bar: multi-screen, start/stop detection,",
       "system settings, resample, area settings, statistics, help.",
       "Touch a camera image to bring the bar back; it hides after two idle minutes.",
       "The strip at the bottom shows the inputs, the outputs and the counts.", nullptr, nullptr}}},
    {{"开始与停止检测",
      {"按“停止检测”后，系统不再检查模具和产品。", "按“开始检测”恢复监视，下一个开模信号开始新的周期。",
       "停止期间状态栏显示停止状态，请尽快恢复检测。", "更改参数或区域前无需停止检测，确认后立即生效。", nullptr, nullptr,
       nullptr}},
     {"Starting and stopping detection",
      {"After \"Stop Detection\" the monitor no longer checks", "the mould and the parts.",
       "\"Start Detection\" watches again from the next mould-open signal.",
       "While stopped, the strip says so: start again as soon as you can.", nullptr, nullptr, nullptr}}},
    {{"重新采样",
      {"模具、光源或相机位置改变后，需要重新采样。", "按“重新采样”，让机器正常生产几个周期，", "系统从合格的周期中学习新的模板。",
       "采样期间不会报警；完成后自动回到检测。", "采样前请确认产品和模具都是合格的。", nullptr, nullptr}},
     {"Resampling",
      {"After a change of mould, light or camera position, resample.",
       "Press \"Resample\" and let the machine run a few good cycles:",
       "the monitor learns new templates from them.", "No alarm is raised while sampling; detection then goes on.",
       "Make sure parts and mould are good before you sample.", nullptr, nullptr}}},
    {{"检测区域",
      {"在“区域设置”中，用手指在模板上画出需要检查的区域：", "矩形、圆形、多边形或手绘区域。", "每个区域可选择检测方式并调整灵敏度。",
       "区域越贴近要检查的部位，误报越少。", "保存后系统用新的区域重新训练。", nullptr, nullptr}},
     {"Detection regions",
      {"In \"Area Settings\" draw the regions to check on the template",
       "with your finger: rectangles, circles, polygons or free hand.",
       "Each region has its own detection method and sensitivity.",
       "The closer a region fits what it checks, the fewer false alarms.",
       "Saving trains the monitor again with the new regions.", nullptr, nullptr}}},
    {{"系统参数",
      {"“系统参数”分为常用、相机、网络、IO、高级和操作记录六页。", "修改后按“确认”，系统列出所有改动并询问是否保存。",
       "选择“否”则放弃全部改动，相机恢复原来的设置。", "部分设置在重新启动后才生效。", "高级页面需要高级密码。", nullptr, nullptr}},
     {"System settings",
      {"Six pages: common, camera, network, IO, advanced and operation record.",
       "Press \"Confirm\": every change is listed and you are asked to keep it.",
       "\"No\" throws all changes away and puts the cameras back.", "Some settings take effect after a restart.",
       "The advanced pages ask for the advanced password.", nullptr, nullptr}}},
    {{"报警处理",
      {"1  报警时合模被禁止，报警灯亮，画面上红框标出异常位置。", "2  打开安全门，检查模具：取出残留产品或异物。",
       "3  关闭安全门，系统自动重新检测；合格后报警解除。", "4  确认产品合格但仍报警时，进入“区域设置”，", "    选择“加入模板”或“不检测”后返回。",
       "5  不要在未检查模具的情况下强行合模。", nullptr}},
     {"When an alarm comes",
      {"1  Clamping is forbidden, the alarm lamp is on, red frames mark the fault.",
       "2  Open the safety door and check the mould: remove a stuck part or debris.",
       "3  Close the door: the monitor checks again and clears the alarm when good.",
       "4  If the part is good but still judged NG, open \"Area Settings\"",
       "    and choose \"Add As Temp\" or \"Don't Detect\", then return.",
       "5  Never force the mould closed without checking it.", nullptr}}},
    {{"相机顺序与硬件信息",
      {"相机页的“重新排序”可改变各相机画面的位置：", "为每个位置选择新的编号，确认后需重新启动。", "高级页的“读取配置”显示本机的硬件配置和相机数量。",
       "更换相机后，系统会提示相机数量变化。", nullptr, nullptr, nullptr}},
     {"Camera order and hardware",
      {"\"reordering\" on the camera page moves the camera images:", "choose a new number for every position; a restart follows.",
       "\"read configuration\" on the advanced page shows the hardware", "of this panel and the number of cameras in use.",
       "After a camera is exchanged, the monitor asks about the new count.", nullptr, nullptr}}},
};

// The size is in pixels, not points, so the layout does not depend on the resolution Qt assumes
// for the image. Callers scale the size to the page first.
QFont Font(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A camera image with a moulded part of four cavities; ng marks one cavity.
void DrawCameraView(QPainter& p, const QRectF& r, bool ng)
{
    p.setPen(QPen(kMuted, 2));
    p.setBrush(QColor(0x3a, 0x3f, 0x45));
    p.drawRect(r);
    const qreal cw = r.width() / 5;
    const qreal ch = r.height() / 4;
    for (int i = 0; i < 4; ++i) {
        // In fifths of the width and quarters of the height: the columns span 0.5 to 2.0 and 3.0
        // to 4.5, the rows 0.5 to 1.7 and 2.3 to 3.5. This leaves the same half-unit margin on all
        // four sides.
        const QRectF cavity(r.left() + cw * (0.5 + (i % 2) * 2.5), r.top() + ch * (0.5 + (i / 2) * 1.8), cw * 1.5,
                            ch * 1.2);
        p.setBrush(QColor(0x6c, 0x75, 0x7d));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(cavity, 8, 8);
        // Without clearing the brush, the frame would be filled and would hide the cavity just
        // drawn.
        p.setBrush(Qt::NoBrush);
        // Index 3 is the bottom right cavity; with ng set it alone gets the red frame.
        p.setPen(QPen(ng && i == 3 ? kNg : kOk, 3));
        p.drawRect(cavity.adjusted(-6, -6, 6, 6));
    }
    if (ng) {
        p.setPen(kNg);
        p.setFont(Font(int(r.height() / 8), true));
        p.drawText(r.adjusted(10, 5, -10, -5), Qt::AlignTop | Qt::AlignRight, QStringLiteral("NG"));
    }
}

// A small copy of the panel: four camera views in a 2 x 2 grid, a button column on the right and a
// status strip below the views. With ng set, the top right view (index 1) shows the fault and one
// lamp in the strip turns red.
void DrawMainScreen(QPainter& p, const QRectF& r, bool ng)
{
    p.setPen(QPen(kText, 2));
    p.setBrush(Qt::black);
    p.drawRect(r);
    // The bar and the strip are taken off first and the views share the rest, so the three areas
    // do not overlap.
    const qreal bar = r.width() * 0.16;
    const qreal strip = r.height() * 0.08;
    const qreal vw = (r.width() - bar) / 2;
    const qreal vh = (r.height() - strip) / 2;
    for (int i = 0; i < 4; ++i)
        DrawCameraView(p, QRectF(r.left() + (i % 2) * vw, r.top() + (i / 2) * vh, vw, vh).adjusted(4, 4, -4, -4),
                       ng && i == 1);
    for (int b = 0; b < 7; ++b) {
        // Buttons repeat every 1/7.5 of the height above the strip but are only 1/9 of it tall,
        // which leaves the gaps. The seventh starts at 6/7.5 = 0.8 and ends near 0.91 of that
        // height, plus the 8 pixel offset.
        const QRectF button(r.right() - bar + 6, r.top() + 8 + b * (r.height() - strip) / 7.5, bar - 12,
                            (r.height() - strip) / 9);
        p.setPen(Qt::NoPen);
        p.setBrush(b == 1 ? kAccent : kBackBottom.lighter(150));
        p.drawRoundedRect(button, 6, 6);
    }
    const QRectF strip_(r.left(), r.bottom() - strip, r.width() - bar, strip);
    // The strip and its lamps have no outline because the button loop left the pen at Qt::NoPen. A
    // pen set in between would show up here.
    p.setBrush(kBackBottom);
    p.drawRect(strip_);
    for (int l = 0; l < 8; ++l) {
        // The first two lamps are green in both states, the third is red only with ng, and the
        // rest stay grey.
        p.setBrush(ng && l == 2 ? kNg : (l < 2 ? kOk : QColor(0x55, 0x5f, 0x6b)));
        p.drawEllipse(QPointF(strip_.left() + strip * (0.8 + l * 1.1), strip_.center().y()), strip * 0.3,
                      strip * 0.3);
    }
}

// radius is that of the bulb; the glow reaches twice as far, so the caller must leave that much
// room around c.
void DrawAlarmLamp(QPainter& p, const QPointF& c, qreal radius)
{
    QRadialGradient glow(c, radius * 2);
    glow.setColorAt(0, QColor(0xff, 0x60, 0x40, 200));
    glow.setColorAt(1, QColor(0xff, 0x30, 0x20, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, radius * 2, radius * 2);
    p.setBrush(kNg);
    p.drawEllipse(c, radius, radius);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    // Drawn last so that the socket covers the bottom of the bulb: it starts 0.8 radius below the
    // centre, still inside the circle.
    p.drawRect(QRectF(c.x() - radius, c.y() + radius * 0.8, radius * 2, radius * 0.6));
}

// page counts from 0, so case 6 is the page whose footer reads 7 / 8. A page without a case gets
// an empty area.
void DrawDiagram(QPainter& p, int page, const QRectF& r)
{
    switch (page) {
    case 1:
    case 5:
        DrawMainScreen(p, r, false);
        break;
    case 2: {
        const QRectF button(r.center().x() - r.width() * 0.3, r.center().y() - r.height() * 0.12, r.width() * 0.6,
                            r.height() * 0.24);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawRoundedRect(button, 14, 14);
        p.setBrush(kText);
        const qreal s = button.height() * 0.35;
        // A square centred on the button, as the usual stop symbol.
        p.drawRect(QRectF(button.center().x() - s / 2, button.center().y() - s / 2, s, s));
        break;
    }
    case 3:
    case 4:
        DrawCameraView(p, r.adjusted(0, r.height() * 0.15, 0, -r.height() * 0.15), false);
        break;
    case 6:
        // The screen gives up its top quarter to the lamp. The lamp's centre is at 0.10 of the
        // height and its glow reaches 2 x 0.07 further down, to 0.24, just above the screen's edge
        // at 0.25.
        DrawMainScreen(p, r.adjusted(0, r.height() * 0.25, 0, 0), true);
        DrawAlarmLamp(p, QPointF(r.center().x(), r.top() + r.height() * 0.1), r.height() * 0.07);
        break;
    case 7: {
        for (int i = 0; i < 3; ++i) {
            const QRectF cam(r.left() + i * r.width() / 3 + 20, r.center().y() - 60, r.width() / 3 - 40, 120);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x55, 0x5f, 0x6b));
            p.drawRoundedRect(cam, 10, 10);
            p.setBrush(Qt::black);
            p.drawEllipse(cam.center(), 35, 35);
            p.setPen(kTitle);
            p.setFont(Font(30, true));
            // The box is 120 pixels high, so moving its rectangle down by 130 puts the number 10
            // pixels below it. The numbers run 2, 3, 1 from left to right, to show an order that
            // has been changed.
            p.drawText(cam.adjusted(0, 130, 0, 130), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("NO.%1").arg((i + 1) % 3 + 1));
        }
        break;
    }
    default:
        break;
    }
}

// lan is the second index of kPages. The image starts with undefined pixels; the gradient fill
// covers all of it before anything else is drawn.
QImage DrawPage(int page, int lan, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, size.height());
    back.setColorAt(0, kBackTop);
    back.setColorAt(1, kBackBottom);
    p.fillRect(img.rect(), back);

    // Lengths are designed for a page 1080 pixels high and scaled by height alone: at 720 high,
    // unit is 0.667 and the title is int(42.67) = 42 pixels. Horizontal shares of the page use its
    // width instead.
    const qreal unit = size.height() / 1080.0;
    const PageText& text = kPages[page][lan];
    // The help screen's buttons cover the top-left corner: the title starts below them.
    const qreal top = 110 * unit;
    const qreal left = 70 * unit;
    p.setPen(kTitle);
    p.setFont(Font(int(64 * unit), true));
    // This overload takes the baseline, not the top edge, so one font size is added to keep the
    // title below top.
    p.drawText(QPointF(left, top + 64 * unit), QString::fromUtf8(text.title));
    p.setPen(QPen(kAccent, 4 * unit));
    p.drawLine(QPointF(left, top + 90 * unit), QPointF(size.width() - left, top + 90 * unit));

    const bool diagram = page != 0;
    // At 1920x1080 the text column ends at 70 + 1056 = 1126 and the diagram starts at 1190, so the
    // two stay apart. The contents page has no diagram and uses the width between the margins.
    const qreal textWidth = diagram ? size.width() * 0.55 : size.width() - 2 * left;
    p.setFont(Font(int((page == 0 ? 44 : 34) * unit)));
    qreal y = top + 170 * unit;
    for (const char* line : text.lines) {
        if (!line)
            break;
        const QRectF box(left, y, textWidth, 200 * unit);
        QRectF used;
        p.setPen(kText);
        // A long line wraps within the column, and used receives the height it really took. The
        // next line starts from that, so wrapped lines push the following ones down instead of
        // being drawn over.
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(line), &used);
        y += used.height() + (page == 0 ? 26 : 18) * unit;
    }
    if (diagram)
        DrawDiagram(p, page, QRectF(size.width() * 0.62, top + 170 * unit, size.width() * 0.33, size.height() * 0.55));

    p.setPen(kMuted);
    p.setFont(Font(int(28 * unit)));
    p.drawText(QRectF(0, size.height() - 60 * unit, size.width() - left, 50 * unit), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 / %2").arg(page + 1).arg(8));
    return img;
}

}  // namespace

// Returns 2 for bad arguments and 1 when a folder or page cannot be written. The first failure
// ends the run, and pages saved before it stay on disk.
int main(int argc, char** argv)
{
    // Must exist before the first page is drawn, since Qt's fonts and text drawing need the
    // application object.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: drawhelp <folder> [<width>x<height>]\n");
        return 2;
    }
    QSize size(1920, 1080);
    if (args.size() > 2) {
        const QStringList wh = args.at(2).split(QLatin1Char('x'));
        // toInt gives 0 for text that is not a number, so the minimum sizes also reject input such
        // as "axb".
        if (wh.size() != 2 || wh[0].toInt() < 320 || wh[1].toInt() < 240) {
            std::fprintf(stderr, "bad size %s\n", qPrintable(args.at(2)));
            return 2;
        }
        size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    // The order must match the language index of kPages: 0 Chinese, 1 English.
    const char* const folders[2] = {"help", "help-en"};
    for (int lan = 0; lan < 2; ++lan) {
        const QDir dir(QDir(args.at(1)).filePath(QLatin1String(folders[lan])));
        // mkpath creates missing parent folders too and succeeds when the folder is already there,
        // so the tool can be run again over its own output.
        if (!QDir().mkpath(dir.path())) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(dir.path()));
            return 1;
        }
        for (int page = 0; page < 8; ++page) {
            // File numbers start at 0 with two digits, page00.png to page07.png, while the footer
            // printed on the page counts from 1.
            const QString path = dir.filePath(QStringLiteral("page%1.png").arg(page, 2, 10, QLatin1Char('0')));
            if (!DrawPage(page, lan, size).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
