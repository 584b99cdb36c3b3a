// The program-wide boxes the main window makes before it reads the stored language: once
// the window stands, each box shown speaks the stored language (its catalogue message and
// buttons), while the texts the program keeps in simplified Chinese stay as they are.
#include <QtTest>

#include <QScopeGuard>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"
#include "uikit/colorbutton.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"

namespace {

// A box's texts as it shows them.
struct Shown {
    QString message;
    QStringList buttons;
};

Shown ShowAndRead(QDialog* box)
{
    box->show();
    Shown seen;
    if (auto* warn = qobject_cast<WarnBox*>(box)) {
        seen.message = warn->text();
        seen.buttons << warn->ConfirmButton()->text();
    } else if (auto* choose = qobject_cast<ChooseBox*>(box)) {
        seen.buttons << choose->YesButton()->text() << choose->NoButton()->text();
    }
    box->hide();
    return seen;
}

}  // namespace

class TestBoxLanguage : public QObject {
    Q_OBJECT
private slots:
    void boxesSpeakTheStoredLanguage_data();
    void boxesSpeakTheStoredLanguage();
};

void TestBoxLanguage::boxesSpeakTheStoredLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 1;
    QTest::newRow("traditional Chinese") << 2;
    QTest::newRow("simplified Chinese") << 0;
}

void TestBoxLanguage::boxesSpeakTheStoredLanguage()
{
    QFETCH(int, language);
    const int savedLan = gLan;
    auto restore = qScopeGuard([savedLan] { gLan = savedLan; });
    // The language reaches the window only through its store: the process starts the
    // window in simplified Chinese, as the panel's program does.
    CameraRig rig({{7, QStringLiteral("HK00000001"), {UniformImage(cv::Size(160, 128), 60)}, true}},
                  [language](WizardPara&) { gLan = language; }, 200, [](const QString&) { gLan = 0; });
    QCOMPARE(gLan, language);

    const QString confirm = LanStr(121, language);
    struct Row {
        const char* name;
        QDialog* box;
        QString message;  // null: the caller's text
        QStringList buttons;
    };
    const QList<Row> rows = {
        {"message box", gpWarnBox, QString(), {confirm}},
        {"timing", gpTimingWarnBox, QStringLiteral("定时报警时间到"), {confirm}},
        {"lost camera", gpLostCameraWarnBox, LanStr(587, language), {LanStr(209, language)}},
        {"camera back", gpReconnectCameraWarnBox, LanStr(588, language), {confirm}},
        {"lost I/O link", gpLostComWarnBox, QString(), {confirm}},
        {"continuous NG", gContinuousNgWarnBox, QStringLiteral("成品检测多次检测NG，导致报警停机!"), {confirm}},
        {"yes/no", gpChooseBox, QString(), {LanStr(122, language), LanStr(123, language)}},
    };
    for (const Row& row : rows) {
        QVERIFY2(row.box, row.name);
        const Shown seen = ShowAndRead(row.box);
        if (!row.message.isNull())
            QVERIFY2(seen.message == row.message, qPrintable(QStringLiteral("%1: %2").arg(row.name, seen.message)));
        QVERIFY2(seen.buttons == row.buttons,
                 qPrintable(QStringLiteral("%1: %2").arg(row.name, seen.buttons.join(QStringLiteral(", ")))));
    }
    if (language == 1)
        QCOMPARE(gpLostCameraWarnBox->ConfirmButton()->text(), QStringLiteral("Shut Down"));

    // A text a caller gives stays until the next one, also when the box is shown again.
    gpLostCameraWarnBox->setText(QStringLiteral("camera 2"));
    QCOMPARE(ShowAndRead(gpLostCameraWarnBox).message, QStringLiteral("camera 2"));
    QCOMPARE(ShowAndRead(gpLostCameraWarnBox).message, QStringLiteral("camera 2"));
}

QTEST_MAIN(TestBoxLanguage)
#include "test_boxlanguage.moc"
