// The hardware display: the description files as entries, and the two pages built from
// them with the live camera count.
#include "camera/cameraglobals.h"
#include "settings/hardwareconfiguration.h"
#include "settings/hardwareconfigurationwidget.h"
#include "support/kitrig.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using Entries = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Entries)

namespace {

// Labels of a page in grid order: key, value, key, value ...
QStringList PageTexts(QWidget* page)
{
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

QColor TextColour(QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

}  // namespace

class TestHardwareConfiguration : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void longFileIsCutAtALine();
    void pagesAndLiveCount();
    void secondPageFromItsFile();
};

void TestHardwareConfiguration::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QList<bool>>("headings");

    QTest::newRow("key and value") << "CPU\tx86-64\n" << Entries{{"CPU", "x86-64"}} << QList<bool>{false};
    QTest::newRow("no tab: heading") << "Cameras\n" << Entries{{"Cameras", ""}} << QList<bool>{true};
    QTest::newRow("third field ignored") << "a\tb\tc" << Entries{{"a", "b"}} << QList<bool>{false};
    QTest::newRow("underscores are blanks") << "A_b\tc_d\n" << Entries{{"A b", "c d"}} << QList<bool>{false};
    QTest::newRow("empty lines skipped")
        << "\n\nCameras\n\nCPU\tx86-64\n\n" << Entries{{"Cameras", ""}, {"CPU", "x86-64"}}
        << QList<bool>{true, false};
    QTest::newRow("tab without value: heading") << "Disk\t\tSSD" << Entries{{"Disk", ""}} << QList<bool>{true};
    QTest::newRow("empty key kept") << "\tvalue" << Entries{{"", "value"}} << QList<bool>{false};
    QTest::newRow("carriage returns") << "CPU\tx86-64\r\n\r\nRAM\t8G\r\n" << Entries{{"CPU", "x86-64"}, {"RAM", "8G"}}
                                      << QList<bool>{false, false};
    QTest::newRow("nothing") << "" << Entries{} << QList<bool>{};
}

void TestHardwareConfiguration::parse()
{
    QFETCH(QString, text);
    QFETCH(Entries, entries);
    QFETCH(QList<bool>, headings);
    const Entries got = ParseConfiguration(text);
    QCOMPARE(got, entries);
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(IsConfigurationHeading(got[i]), headings[i]);
}

void TestHardwareConfiguration::longFileIsCutAtALine()
{
    WorkDir dir(false);
    // Far more than a description holds: what is read stays bounded, and the cut never
    // leaves half a line behind.
    QByteArray big;
    for (int i = 0; big.size() < 3 * kConfigurationMaxBytes; ++i)
        big += "Key_" + QByteArray::number(i) + "\tValue_" + QByteArray::number(i) + "\n";
    dir.writeText("conf.txt", big);
    Entries entries;
    QVERIFY(ReadConfigurationFile("conf.txt", entries));
    QCOMPARE(entries.size(), kConfigurationMaxEntries);
    QCOMPARE(entries.last(), qMakePair(QString("Key %1").arg(kConfigurationMaxEntries - 1),
                                       QString("Value %1").arg(kConfigurationMaxEntries - 1)));

    Entries missing{{"stale", "entry"}};
    QVERIFY(!ReadConfigurationFile("confnext.txt", missing));
    QVERIFY(missing.isEmpty());
}

void TestHardwareConfiguration::pagesAndLiveCount()
{
    WorkDir dir(false);
    KitRig kit(1920, 1080, 1);
    const int saved[2] = {gCameraID, numCamera};
    auto restore = qScopeGuard([&] {
        gCameraID = saved[0];
        numCamera = saved[1];
    });
    dir.writeText("conf.txt", "Cameras\nCount\t8\nCPU\tx86-64\n");
    HardwareConfigurationWidget screen(nullptr, nullptr);

    // No confnext.txt: no second page, and page 1 offers none.
    QVERIFY(!screen.Page(2));
    QVERIFY(screen.NextPageButton(1)->isHidden());
    QCOMPARE(PageTexts(screen.Page(1)), (QStringList{"Cameras", "", "Count", "", "CPU", "x86-64"}));
    const QList<QLabel*> labels = screen.Page(1)->findChildren<QLabel*>();
    QCOMPARE(TextColour(labels[0]), QColor(Qt::cyan));
    QCOMPARE(TextColour(labels[1]), QColor(Qt::cyan));
    QCOMPARE(TextColour(labels[4]), QColor(Qt::yellow));
    QCOMPARE(TextColour(labels[5]), QColor(Qt::yellow));

    // The count is live at every opening, never the file's value; without a camera
    // interface it is 0 whatever the slot count holds.
    gCameraID = 0;
    numCamera = 3;
    screen.show();
    QCOMPARE(screen.CountLabel(1)->text(), QString("0"));
    screen.hide();
    gCameraID = 7;
    numCamera = 1;
    screen.show();
    QCOMPARE(screen.CountLabel(1)->text(), QString("1"));

    // Its confirm closes it; the page switch has nowhere to go.
    screen.NextPageButton(1)->click();
    QCOMPARE(screen.PageShown(), 1);
    screen.ConfirmButton(1)->click();
    QVERIFY(screen.isHidden());
}

void TestHardwareConfiguration::secondPageFromItsFile()
{
    WorkDir dir(false);
    KitRig kit(1920, 1080, 1);
    // No conf.txt: page 1 holds only its buttons.
    dir.writeText("confnext.txt", "Light\nRing_light\tLED_24V\nCount\t2\n");
    HardwareConfigurationWidget screen(nullptr, nullptr);
    QVERIFY(screen.Page(1)->findChildren<QLabel*>().isEmpty());
    QVERIFY(!screen.CountLabel(1));
    QVERIFY(screen.Page(2));
    QVERIFY(!screen.NextPageButton(1)->isHidden());
    QCOMPARE(PageTexts(screen.Page(2)), (QStringList{"Light", "", "Ring light", "LED 24V", "Count", ""}));
    // Page 2's count cell is kept empty.
    screen.show();
    QCOMPARE(screen.CountLabel(2)->text(), QString());

    QVERIFY(screen.Page(2)->isHidden());
    screen.NextPageButton(1)->click();
    QCOMPARE(screen.PageShown(), 2);
    QVERIFY(screen.Page(1)->isHidden());
    QVERIFY(!screen.Page(2)->isHidden());
    // The page shown stays across a close and a new opening.
    screen.hide();
    screen.show();
    QCOMPARE(screen.PageShown(), 2);
    screen.NextPageButton(2)->click();
    QCOMPARE(screen.PageShown(), 1);
    QVERIFY(!screen.Page(1)->isHidden());
    QVERIFY(screen.Page(2)->isHidden());

    // An empty confnext.txt opens but makes no entry: page 1 offers no next page.
    dir.writeText("confnext.txt", "\n\n");
    HardwareConfigurationWidget empty(nullptr, nullptr);
    QVERIFY(empty.NextPageButton(1)->isHidden());
}

QTEST_MAIN(TestHardwareConfiguration)
#include "test_hardwareconfiguration.moc"
