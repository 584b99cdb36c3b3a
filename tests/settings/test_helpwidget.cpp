// The help screen: which pictures are its pages, page turning with wrap-around, the alarm
// page, and folders too short for it or empty.
#include "settings/helpwidget.h"
#include "support/kitrig.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"

#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QTest>

namespace {

enum Button { kPrevious, kNext, kAlarm, kReturn };

// Page k is a picture of its own colour, below the button bar's grey strip.
QColor PageColour(int k)
{
    return QColor(10 + 4 * k, 255 - 4 * k, (k * 37) % 256);
}

void WritePages(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int k = 0; k < count; ++k) {
        QImage page(400, 120, QImage::Format_RGB32);
        page.fill(PageColour(k));
        QVERIFY(page.save(QStringLiteral("%1/page%2.png").arg(folder).arg(k, 2, 10, QLatin1Char('0'))));
    }
}

// The colour the screen shows below its buttons.
QColor Shown(HelpWidget& screen)
{
    return screen.grab().toImage().pixelColor(200, 100);
}

// The page the screen shows, found by its colour; -1 for none.
int ShownPage(HelpWidget& screen, int count)
{
    const QColor c = Shown(screen);
    for (int k = 0; k < count; ++k)
        if (c == PageColour(k))
            return k;
    return -1;
}

}  // namespace

class TestHelpWidget : public QObject {
    Q_OBJECT

private slots:
    void init() { gHelpC = 0; }
    void pagesTurnAround();
    void firstFiftyInNameOrder();
    void shortAndEmptyFolders_data();
    void shortAndEmptyFolders();
    void languageChoosesTheFolder();
};

void TestHelpWidget::pagesTurnAround()
{
    WorkDir dir(false);
    KitRig kit(1024, 768, 0);
    WritePages("help", 10);
    HelpWidget screen(nullptr);
    QCOMPARE(screen.PageCount(), 10);
    screen.show();
    QCOMPARE(ShownPage(screen, 10), 0);

    screen.Button(kPrevious)->click();
    QCOMPARE(gHelpC, 9);
    QCOMPARE(ShownPage(screen, 10), 9);
    screen.Button(kNext)->click();
    QCOMPARE(gHelpC, 0);
    screen.Button(kNext)->click();
    QCOMPARE(ShownPage(screen, 10), 1);
    screen.Button(kAlarm)->click();
    QCOMPARE(gHelpC, 6);
    QCOMPARE(ShownPage(screen, 10), 6);

    // The page shown survives a return and a new opening.
    screen.Button(kReturn)->click();
    QVERIFY(screen.isHidden());
    screen.show();
    QCOMPARE(ShownPage(screen, 10), 6);
}

void TestHelpWidget::firstFiftyInNameOrder()
{
    WorkDir dir(false);
    KitRig kit(1920, 1080, 1);
    WritePages("help-en", 60);
    // Neither a picture of another kind nor a file that only bears the name is a page.
    QImage other(8, 8, QImage::Format_RGB32);
    other.fill(Qt::red);
    QVERIFY(other.save("help-en/page00a.jpg"));
    dir.writeText("help-en/page00b.png", "not a picture");
    HelpWidget screen(nullptr);
    QCOMPARE(screen.PageCount(), kHelpMaxPages);
    QCOMPARE(screen.PageFiles().first(), QString("./help-en/page00.png"));
    QCOMPARE(screen.PageFiles().last(), QString("./help-en/page49.png"));
    gHelpC = 49;
    screen.show();
    QCOMPARE(ShownPage(screen, 60), 49);
    screen.Button(kNext)->click();
    QCOMPARE(gHelpC, 0);
    screen.Button(kPrevious)->click();
    QCOMPARE(gHelpC, 49);
}

void TestHelpWidget::shortAndEmptyFolders_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("alarmPage");
    QTest::newRow("no folder") << -1 << 0;
    QTest::newRow("empty folder") << 0 << 0;
    QTest::newRow("one page") << 1 << 0;
    QTest::newRow("three pages") << 3 << 2;
    QTest::newRow("exactly to the alarm page") << 7 << 6;
}

void TestHelpWidget::shortAndEmptyFolders()
{
    QFETCH(int, pages);
    QFETCH(int, alarmPage);
    WorkDir dir(false);
    KitRig kit(1024, 768, 0);
    if (pages >= 0)
        WritePages("help", pages);
    HelpWidget screen(nullptr);
    QCOMPARE(screen.PageCount(), std::max(pages, 0));
    screen.show();
    for (int b : {kNext, kPrevious, kNext, kAlarm, kPrevious, kNext})
        screen.Button(b)->click();
    QCOMPARE(gHelpC, alarmPage);
    screen.Button(kAlarm)->click();
    QCOMPARE(gHelpC, alarmPage);
    if (pages > 0)
        QCOMPARE(ShownPage(screen, pages), alarmPage);
    else
        QCOMPARE(Shown(screen), QColor(Qt::black));

    // The region editor asks for the alarm page by number: a short folder shows its last.
    gHelpC = kHelpAlarmPage;
    screen.update();
    if (pages > 0)
        QCOMPARE(ShownPage(screen, pages), alarmPage);
    screen.Button(kNext)->click();
    QCOMPARE(gHelpC, pages > 0 ? (alarmPage + 1) % pages : 0);
}

void TestHelpWidget::languageChoosesTheFolder()
{
    WorkDir dir(false);
    WritePages("help", 2);
    WritePages("help-en", 8);
    for (int lan : {0, 1, 2}) {
        KitRig kit(1024, 768, lan);
        HelpWidget screen(nullptr);
        QCOMPARE(screen.PageCount(), lan == 0 ? 2 : 8);
    }
}

QTEST_MAIN(TestHelpWidget)
#include "test_helpwidget.moc"
