// Pictures of the settings screen's side screens and of the help screen, without a
// machine:
//   hardwareshots <folder>    the hardware display's two pages (from ./conf.txt and
//                             ./confnext.txt, two cameras in use), the camera reordering
//                             screen with three cameras in both screen classes, and the
//                             help screen's alarm page in Chinese and English
// Run it in a working directory laid out like the installation (./images/, ./help/,
// ./help-en/); fixtures/ beside this file holds description files to show.

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/pixmaps.h"
#include "core/wizardpara.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/widgetchangecamera.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <cstdio>

namespace {

const char* const kLanguageNames[3] = {"zh-Hans", "en", "zh-Hant"};

// A side screen over a plain main screen of the whole display.
QImage Shot(QWidget& screen)
{
    QApplication::processEvents();
    QImage image(gShowW, gShowH, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x28, 0x30));
    QPainter p(&image);
    p.drawImage(screen.pos(), screen.grab().toImage());
    return image;
}

bool Save(const QImage& image, const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void Display(int w, int h, int lan)
{
    gShowW = w;
    gShowH = h;
    gLan = lan;
}

bool Hardware(const QString& folder, int lan)
{
    Display(1920, 1080, lan);
    gCameraID = 7;
    numCamera = 2;
    HardwareConfigurationWidget screen(nullptr, nullptr);
    screen.show();
    const QString stem = QStringLiteral("hardware-%1-").arg(kLanguageNames[lan]);
    bool ok = Save(Shot(screen), folder, stem + QStringLiteral("1.png"));
    if (!screen.NextPageButton(1)->isHidden()) {
        screen.NextPageButton(1)->click();
        ok &= Save(Shot(screen), folder, stem + QStringLiteral("2.png"));
    }
    return ok;
}

bool Reordering(const QString& folder, int w, int h, int lan)
{
    Display(w, h, lan);
    gCameraID = 7;
    numCamera = 3;
    WidgetChangeCamera screen(nullptr, nullptr);
    // The operator's choice: the first camera goes to the third view, the others move up.
    const int targets[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
        screen.Combo(i)->setCurrentIndex(targets[i]);
    screen.show();
    return Save(Shot(screen), folder, QStringLiteral("reorder-%1x%2-%3.png").arg(w).arg(h).arg(kLanguageNames[lan]));
}

bool HelpAlarm(const QString& folder, int lan)
{
    Display(1920, 1080, lan);
    HelpWidget screen(nullptr);
    if (screen.PageCount() == 0) {
        std::fprintf(stderr, "no help pages in %s\n", qPrintable(HelpFolder(lan)));
        return false;
    }
    screen.show();
    screen.Button(2)->click();
    return Save(Shot(screen), folder, QStringLiteral("help-alarm-%1.png").arg(kLanguageNames[lan]));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: hardwareshots <folder>\n");
        return 2;
    }
    FillLanStr();
    LoadPixmaps();
    const QString folder = args.at(1);
    QDir().mkpath(folder);
    bool ok = Hardware(folder, 1);
    ok &= Hardware(folder, 0);
    ok &= Reordering(folder, 1920, 1080, 1);
    ok &= Reordering(folder, 1024, 768, 1);
    ok &= Reordering(folder, 1920, 1080, 0);
    ok &= HelpAlarm(folder, 0);
    ok &= HelpAlarm(folder, 1);
    return ok ? 0 : 1;
}
