// Shows every widget and box of the interface kit, as the screens of the panel use them.
//   gallery [--screen WxH] [--lang 0|1|2]      one page on screen; the buttons below open the boxes
//   gallery --shots <folder>                   pictures of every page for both screen classes
//                                              (1024x768 and 1920x1080) in the three languages
// Run it in a working directory laid out like the installation (it reads ./images/).

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/pixmaps.h"
#include "core/wizardpara.h"
#include "uikit/accountdialogs.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/drawuserwidget.h"
#include "uikit/edit.h"
#include "uikit/editdatetime.h"
#include "uikit/editip.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/label.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"
#include "uikit/slider.h"
#include "uikit/usermanager.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QMouseEvent>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Indexed by gLan, so the order must follow the language numbers 0 to 2. The names appear in the
// page title and in the picture file names.
const char* const kLanguageNames[3] = {"zh-Hans", "en", "zh-Hant"};
// The password the administrator account is delivered with.
const QString kDeliveredAdminPassword = QStringLiteral("2716");

// The shared keypads and boxes of one screen class and language; made anew for each.
void MakeKit()
{
    // Deleting a null pointer does nothing, so the first call can take the same way, provided the
    // globals start as null. The list holds copies of the pointers: the globals themselves aren't
    // cleared, and nothing may use them until the calls below have made new boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{gpPasswordBox, gpNumPad, gpNumCharPad, gpChooseBox, gpWarnBox,
                                                      gpTimingWarnBox, gpLostCameraWarnBox, gpReconnectCameraWarnBox,
                                                      gpLostComWarnBox, gContinuousNgWarnBox})
        delete w;
    for (QWidget* w : std::initializer_list<QWidget*>{adduserdlg, changepsddlg, changeuserdlg, allocatedlg,
                                                      deleteuserdlg})
        delete w;
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    CreatePasswordBox();
    CreateAccountDialogs();
}

// The account page as the administrator sees it, over an empty main screen.
QImage AccountPage()
{
    QString message;
    // Signing in comes before the page is made and reset, so that it is filled for this user. The
    // text handed back in message is not shown.
    UserManager::Instance()->changeUser(QStringLiteral("admin"), kDeliveredAdminPassword, message);
    QWidget screen;
    screen.resize(gShowW, gShowH);
    screen.setAutoFillBackground(true);
    QPalette pal = screen.palette();
    // The picture is scaled to the screen first because a brush repeats its texture instead of
    // stretching it. Without a picture the palette's own background stays.
    if (gpPixmapBG && !gpPixmapBG->isNull())
        pal.setBrush(QPalette::Window, QBrush(gpPixmapBG->scaled(screen.size())));
    screen.setPalette(pal);
    // Owned by screen, which deletes it on return; the grabbed image is an independent copy.
    auto* page = new DrawUserWidget(&screen);
    page->Reset(false);
    screen.show();
    // Lets the pending show and layout events run, so that the grab finds the page in its final
    // state.
    QApplication::processEvents();
    return screen.grab().toImage();
}

// The five account dialogs side by side.
QImage AccountDialogs()
{
    QString message;
    UserManager::Instance()->changeUser(QStringLiteral("admin"), kDeliveredAdminPassword, message);
    adduserdlg->Initialize();
    changepsddlg->Initialize();
    changeuserdlg->Initialize();
    deleteuserdlg->Initialize();
    allocatedlg->Initialize();
    const QList<QDialog*> dialogs{adduserdlg, changepsddlg, changeuserdlg, deleteuserdlg, allocatedlg};
    const int gap = 16;
    // Room for three columns and two rows of cells of 650 x 500 with a gap around each: 3 * 666 +
    // 16 = 2014 wide and 2 * 516 + 16 = 1048 high. Dialogs are drawn unscaled, so these cells have
    // to be at least as large as the largest one.
    QImage page(3 * (650 + gap) + gap, 2 * (500 + gap) + gap, QImage::Format_RGB32);
    page.fill(QColor(0x10, 0x16, 0x1d));
    QPainter p(&page);
    for (int i = 0; i < dialogs.size(); ++i) {
        dialogs[i]->show();
        QApplication::processEvents();
        // The remainder picks the column and the quotient the row. The fifth dialog, i = 4, lands
        // in column 1 of row 1, at x = 682 and y = 532.
        p.drawImage(gap + (i % 3) * (650 + gap), gap + (i / 3) * (500 + gap), dialogs[i]->grab().toImage());
        dialogs[i]->hide();
    }
    return page;
}

void Yellow(QLabel* label, int pixelSize)
{
    QPalette pal = label->palette();
    // Set for all colour groups, so the text stays yellow when the window is inactive or the label
    // disabled.
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    label->setPalette(pal);
    QFont font(QStringLiteral("wqy-microhei"));
    // A size in pixels rather than points keeps the text in step with the absolute layout,
    // whatever the screen's resolution in dots per inch.
    font.setPixelSize(pixelSize);
    label->setFont(font);
}

// The page of widgets, laid out in absolute coordinates like the panel's screens.
class WidgetPage : public QWidget {
public:
    // Lays the widgets out in two columns, with y running down the left one and ry down the right
    // one. Sizes and texts are taken from gShowW, gShowH and gLan at this moment, so they must be
    // set before; later changes don't reach a finished page. The children belong to the page and
    // go with it.
    explicit WidgetPage(bool interactive)
    {
        const bool large = LargeScreen();
        const int gap = large ? 14 : 8;
        const int x0 = large ? 30 : 12;
        resize(gShowW, gShowH);
        auto* title = new QLabel(QStringLiteral("%1 x %2  %3").arg(gShowW).arg(gShowH).arg(kLanguageNames[gLan]), this);
        Yellow(title, large ? 24 : 14);
        title->setGeometry(x0, 4, gShowW - 2 * x0, large ? 32 : 20);
        int y = title->geometry().bottom() + gap;

        // Puts a widget at the current height and moves y below it, so the calls have to follow
        // the order from top to bottom. Widgets that get a fixed geometry instead advance y
        // themselves.
        auto place = [&](QWidget* w, int x) {
            w->move(x, y);
            w->adjustSize();
            y += w->sizeHint().height() + gap;
        };
        auto* delay = new EditBox(0, 100, this, LanStr(189), QStringLiteral("s"), 0, 1);
        delay->setValue(30);
        place(delay, x0);
        auto* exposure = new EditBox(0, 10000, this, LanStr(243), QStringLiteral("ms"), 2, 10);
        exposure->setValue(125);
        place(exposure, x0);
        auto* zeroBox = new EditBox(10, 999, this, LanStr(215), QString(), 0, 1);
        // Turned on before the value is set, because 0 lies outside the 10 to 999 this box is made
        // with.
        zeroBox->setUse0(true);
        zeroBox->setValue(0);
        place(zeroBox, x0);

        auto* ip = new EditIP(QStringLiteral("IP"), this);
        ip->setGeometry(x0, y, large ? 800 : 420, Kit().fieldHeight);
        ip->setTextIP(QStringLiteral("192.168.1.20"));
        y += Kit().fieldHeight + gap;
        auto* when = new EditDateTime(LanStr(243), this);
        // A fixed moment rather than the current time, so that pictures from two runs can be
        // compared.
        when->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(14, 30, 0)));
        place(when, x0);

        auto* text = new Edit(6, this, 1);
        // Three fields share this row, so y advances only after the last. On the 1024 wide screen
        // they cover 12 to 232, 242 to 402 and 412 to 492, which stays clear of the right column
        // at 532.
        text->setGeometry(x0, y, large ? 400 : 220, large ? 50 : 30);
        text->setText(QStringLiteral("Mould-A7"));
        auto* password = new Edit(5, this, 1);
        password->setEchoMode(QLineEdit::Password);
        password->setGeometry(x0 + (large ? 420 : 230), y, large ? 300 : 160, large ? 50 : 30);
        password->setText(QStringLiteral("1234"));
        auto* number = new Edit(5, this, 1);
        number->setGeometry(x0 + (large ? 740 : 400), y, large ? 120 : 80, large ? 50 : 30);
        number->setAlignment(Qt::AlignCenter);
        number->setText(QStringLiteral("8"));
        // Remembered because OpenKeypads later sends its tap to this field.
        numberField = number;
        y += (large ? 50 : 30) + gap;

        const int right = large ? gShowW / 2 + 40 : gShowW / 2 + 20;
        int ry = title->geometry().bottom() + gap;
        auto* check = new CheckBox(this, LanStr(127));
        check->setValue(1);
        check->move(right, ry);
        check->adjustSize();
        auto* check2 = new CheckBox(this, LanStr(129));
        check2->move(right + (large ? 360 : 200), ry);
        check2->adjustSize();
        ry += check->height() + gap;
        const int sliderH = large ? 60 : 40;
        // Leaves the same margin at the right edge as the left column has: 1024 - 532 - 12 = 480
        // on the small screen.
        const int sliderW = gShowW - right - x0;
        // Three different ranges, filled to about 30, 50 and 90 percent, to show the handle near
        // both ends and in the middle.
        const struct {
            int max, value;
            const char* name;
        } sliders[3] = {{10, 3, "P0"}, {255, 128, "P1"}, {1000, 900, "P2"}};
        for (const auto& s : sliders) {
            auto* slider = new Slider(0, s.max, 1, s.value, this, QString::fromLatin1(s.name));
            slider->setGeometry(right, ry, sliderW, sliderH);
            ry += sliderH + gap;
        }
        const QSize buttonSize = large ? QSize(220, 100) : QSize(140, 60);
        auto* normal = new ColorButton(LanStr(121), this, 3);
        normal->setGeometry(right, ry, buttonSize.width(), buttonSize.height());
        auto* big = new ColorButton(LanStr(124), this, 4);
        big->setGeometry(right + buttonSize.width() + gap, ry, buttonSize.width(), buttonSize.height());
        int px = right + 2 * (buttonSize.width() + gap);
        const int icon = large ? 64 : 40;
        // Stops at the first picture that isn't there. On the small screen the icons start at 828,
        // behind the two text buttons, and follow every 48 pixels; the last ends at 964.
        for (int i = 0; i < 3 && gpPixmapMove[i]; ++i) {
            auto* b = new ColorButton(*gpPixmapMove[i], this);
            b->setGeometry(px, ry, icon, icon);
            px += icon + gap;
        }
        ry += buttonSize.height() + gap;
        auto* combo = new ComboBox(this);
        combo->addItems({QStringLiteral(" 4 "), QStringLiteral(" 9 "), QStringLiteral(" 25 ")});
        combo->setItemHeight(50);
        combo->setGeometry(right, ry, 200, 50);
        // The lamp is left out if its picture is missing, since the pointer is dereferenced here.
        // The row keeps its height through the combo box.
        if (gpPixmapOUT[0]) {
            auto* lamp = new Label(this, *gpPixmapOUT[0]);
            lamp->setGeometry(right + 220, ry + 5, 40, 40);
        }
        ry += 50 + gap;

        if (interactive) {
            // Buttons that open each box.
            int bx = right;
            for (auto& [caption, open] : BoxOpeners()) {
                auto* b = new ColorButton(caption, this, 3);
                b->setGeometry(bx, ry, large ? 160 : 100, large ? 60 : 40);
                // The connection stores its own copy of the function, so it outlives the list this
                // loop runs over. With the page as context it ends when the page is destroyed.
                QObject::connect(b, &QPushButton::clicked, this, open);
                bx += (large ? 170 : 105);
                // Starts a new row when the next button might not fit. With a width of 1024 the
                // buttons stand at 532, 637, 742 and 847; the next position, 952, is beyond 854
                // and wraps.
                if (bx > gShowW - 170) {
                    bx = right;
                    ry += large ? 70 : 45;
                }
            }
        }
        (void)y;
    }

    // Opens the keypad of the first box and the full keyboard at the foot of the page.
    void OpenKeypads()
    {
        // A tap on the numeric field opens the keypad under it.
        numberField->setFocus();
        // A left button release made by hand, with no button still held, as at the end of a real
        // tap. sendEvent delivers it at once, so the event may live on the stack and its handling
        // is over when the call returns.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), numberField->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(numberField, &release);
        // As a child of the page the keyboard is part of the page's grab. A change of parent hides
        // a widget, so show has to come afterwards. The page would also delete it as its child,
        // which is why Shots takes it back before the page ends.
        gpNumCharPad->setParent(this);
        gpNumCharPad->move(gShowW - gpNumCharPad->width() - 10, gShowH - gpNumCharPad->height() - 10);
        gpNumCharPad->show();
    }

    // Defined further down, since it needs BoxEntry and Boxes, which are declared after this
    // class.
    static std::vector<std::pair<QString, std::function<void()>>> BoxOpeners();

protected:
    // Stretches the background to the whole page without keeping its proportions. If the picture
    // is missing, a plain dark colour takes its place, so the page can be shown without it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (gpPixmapBG && !gpPixmapBG->isNull())
            p.drawPixmap(rect(), *gpPixmapBG);
        else
            p.fillRect(rect(), QColor(0x1e, 0x27, 0x33));
    }

private:
    Edit* numberField = nullptr;
};

// Setting a box up is put off until it is opened or photographed, so each opening starts with the
// same text and values.
struct BoxEntry {
    QString name;
    std::function<QDialog*()> prepare;  // sets the box up and returns it
};

// Each call replaces the two boxes kept here. The functions returned read the static and global
// pointers when they run instead of storing them, so an older list reaches the newest boxes too.
std::vector<BoxEntry> Boxes()
{
    // Made anew for each screen class and language; like the program's boxes they are
    // never destroyed after the application object is gone.
    static ModifyTimeWidget* timeBox = nullptr;
    static ChooseCaliNumWidget* caliBox = nullptr;
    delete timeBox;
    delete caliBox;
    timeBox = new ModifyTimeWidget(nullptr);
    caliBox = new ChooseCaliNumWidget(nullptr);
    return {
        {"WarnBox", [] { gpWarnBox->setText(LanStr(133)); return static_cast<QDialog*>(gpWarnBox); }},
        {"ChooseBox", [] { gpChooseBox->setText(LanStr(134)); return static_cast<QDialog*>(gpChooseBox); }},
        {"LostComWarnBox", [] { gpLostComWarnBox->setText(LanStr(589)); return static_cast<QDialog*>(gpLostComWarnBox); }},
        {"LostCameraWarnBox", [] { return static_cast<QDialog*>(gpLostCameraWarnBox); }},
        {"ReconnectCameraWarnBox", [] { return static_cast<QDialog*>(gpReconnectCameraWarnBox); }},
        {"ContinuousNgWarnBox", [] { return static_cast<QDialog*>(gContinuousNgWarnBox); }},
        {"TimingWarnBox", [] { return static_cast<QDialog*>(gpTimingWarnBox); }},
        {"ModifyTimeWidget", [] {
             timeBox->dateTimeEdit->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(14, 30, 0)));
             return static_cast<QDialog*>(timeBox);
         }},
        {"ChooseCaliNumWidget", [] {
             caliBox->setText(LanStr(459));
             // Set at each opening, so a choice made earlier doesn't carry over.
             caliBox->pointBox->setCurrentIndex(0);
             return static_cast<QDialog*>(caliBox);
         }},
        {"PasswordBox", [] { return static_cast<QDialog*>(gpPasswordBox); }},
    };
}

std::vector<std::pair<QString, std::function<void()>>> WidgetPage::BoxOpeners()
{
    std::vector<std::pair<QString, std::function<void()>>> out;
    for (const BoxEntry& e : Boxes()) {
        QString name = e.name;
        // Shortens the names to fit the buttons: "LostComWarnBox" becomes "LostCom" and
        // "ModifyTimeWidget" becomes "ModifyTime". "WarnBox" has nothing left, so it gets the
        // caption "Warn" below.
        name.remove(QStringLiteral("WarnBox")).remove(QStringLiteral("Widget"));
        // The function is copied into the lambda because the list from Boxes is gone after this
        // loop, long before a button is clicked.
        out.emplace_back(name.isEmpty() ? QStringLiteral("Warn") : name, [prepare = e.prepare] { ExecDialog(prepare()); });
    }
    return out;
}

// Every box, each as the operator sees it, side by side on one picture.
QImage BoxPage()
{
    const std::vector<BoxEntry> boxes = Boxes();
    const int gap = 16;
    std::vector<QImage> shots;
    int cellW = 0, cellH = 0;
    for (const BoxEntry& e : boxes) {
        QDialog* box = e.prepare();
        // Shown without a dialog loop of its own, which would wait for someone to close it.
        box->show();
        QApplication::processEvents();
        QImage img = box->grab().toImage();
        box->hide();
        QPainter p(&img);
        p.setPen(Qt::cyan);
        QFont font;
        font.setPixelSize(12);
        p.setFont(font);
        // Written into the picture itself, so each box is still labelled on the joint sheet.
        p.drawText(8, img.height() - 8, e.name);
        // The largest width and height make the common cell, so the sheet can only be sized after
        // every box has been grabbed.
        cellW = std::max(cellW, img.width());
        cellH = std::max(cellH, img.height());
        shots.push_back(img);
    }
    const int cols = 2;
    // Rounds up, so an odd last box gets a row of its own: 10 boxes need (10 + 1) / 2 = 5 rows,
    // and 11 would need 6.
    const int rows = int(shots.size() + cols - 1) / cols;
    QImage page(cols * (cellW + gap) + gap, rows * (cellH + gap) + gap, QImage::Format_RGB32);
    page.fill(QColor(0x10, 0x16, 0x1d));
    QPainter p(&page);
    for (size_t i = 0; i < shots.size(); ++i)
        p.drawImage(gap + int(i % cols) * (cellW + gap), gap + int(i / cols) * (cellH + gap), shots[i]);
    return page;
}

bool Save(const QImage& img, const QString& path)
{
    // The file format follows from the suffix of the path. Written paths go to standard output and
    // failures to standard error, so the output is a list of finished pictures.
    if (!img.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Writes four pictures for each of the six pairs of screen and language, 24 in all. A failed save
// doesn't stop the run but makes the result 1.
int Shots(const QString& folder)
{
    QDir().mkpath(folder);
    const QSize screens[2] = {{1024, 768}, {1920, 1080}};
    bool ok = true;
    for (const QSize& screen : screens) {
        for (int lan = 0; lan < 3; ++lan) {
            // Size and language must be in place before MakeKit, so that the new boxes are built
            // for them.
            gShowW = screen.width();
            gShowH = screen.height();
            gLan = lan;
            MakeKit();
            // Gives for example "gallery-1024x768-zh-Hans", to which each picture adds its own
            // ending.
            const QString stem = QDir(folder).filePath(
                QStringLiteral("gallery-%1x%2-%3").arg(screen.width()).arg(screen.height()).arg(kLanguageNames[lan]));
            {
                WidgetPage page(false);
                page.show();
                QApplication::processEvents();
                page.activateWindow();
                // The keyboard focus that OpenKeypads asks for takes effect only in an active
                // window, and activation arrives as an event. The limit of 100 rounds keeps the
                // run from hanging where the window is never activated.
                for (int i = 0; i < 100 && !page.isActiveWindow(); ++i)
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                page.OpenKeypads();
                QApplication::processEvents();
                ok &= Save(page.grab().toImage(), stem + QStringLiteral("-widgets.png"));
                // Both keypads are shared by later pages, so they are released here, before the
                // page's end would delete its children.
                gpNumCharPad->setParent(nullptr);
                gpNumPad->setParent(nullptr);
            }
            ok &= Save(BoxPage(), stem + QStringLiteral("-boxes.png"));
            ok &= Save(AccountPage(), stem + QStringLiteral("-accounts.png"));
            ok &= Save(AccountDialogs(), stem + QStringLiteral("-account-dialogs.png"));
        }
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Texts and pictures are loaded once the application object exists, which pixmaps need, and
    // before any widget uses them.
    FillLanStr();
    LoadPixmaps();
    // Static, so the address in gpWPara stays valid for as long as main runs.
    static WizardPara para;
    gpWPara = &para;

    const QStringList args = app.arguments();
    const int shots = args.indexOf(QStringLiteral("--shots"));
    // Index 0 is the program's name and -1 means not found, so both are ruled out. Without a
    // folder behind it the option is passed over and the page opens on screen.
    if (shots > 0 && shots + 1 < args.size())
        return Shots(args.at(shots + 1));

    // The real screen gives the default size, which --screen may override below.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        gShowW = screen->geometry().width();
        gShowH = screen->geometry().height();
    }
    const int size = args.indexOf(QStringLiteral("--screen"));
    if (size > 0 && size + 1 < args.size()) {
        const QStringList wh = args.at(size + 1).split('x');
        // A value that doesn't split into exactly two parts is ignored, and the size found above
        // stays.
        if (wh.size() == 2) {
            gShowW = wh[0].toInt();
            gShowH = wh[1].toInt();
        }
    }
    const int lan = args.indexOf(QStringLiteral("--lang"));
    // The number is bounded because gLan is used as an index into kLanguageNames: 7 becomes 2, -1
    // becomes 0, and text that is no number counts as 0.
    if (lan > 0 && lan + 1 < args.size())
        gLan = qBound(0, args.at(lan + 1).toInt(), 2);
    MakeKit();
    WidgetPage page(true);
    page.show();
    return app.exec();
}
