// The screens of multi-detection over the settings screen: the I/O mapping screen's
// confirm, and the terminal-name screen, whose functions reach the edit copy and the
// mapping screen's texts.
#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"
#include "settings/customionamewidget.h"
#include "settings/iowidget.h"
#include "settings/wizardparawidget.h"
#include "support/settingsrig.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"

#include <QLabel>
#include <QTest>

// Drives the two multi-detection screens through the real settings screen built by the rig. Each
// test sets the parameters in force first, because the screens are built and opened from them, and
// then checks either the edit copy or what a confirm puts in force. The label test stops earlier:
// it only builds the names screen and reads its texts.
class TestMultiDetectionScreens : public QObject {
    Q_OBJECT

private slots:
    void mappingConfirmNeedsTheLastDetection();
    void chosenFunctionNamesTheMappingInput();
    void terminalLabelsPerLanguage_data();
    void terminalLabelsPerLanguage();
};

// In output_detect the box is the index and the row is the value: clicking box 2 of row 1 gives
// output_detect[2] = 1. With three detections, index 2 is the last one.
void TestMultiDetectionScreens::mappingConfirmNeedsTheLastDetection()
{
    SettingsRig rig;
    rig.inForce->system_function = rig.inForce->system_function_set = 4;
    rig.inForce->custom_detect_num = 2;
    // No detection has an output yet, so the first confirm has nothing to accept.
    for (int i = 0; i < 8; ++i)
        rig.inForce->output_detect[i] = -1;
    WizardParaWidget* w = rig.Build();
    rig.Open();
    static_cast<ColorButton*>(w->Control("btnToIO"))->click();
    static_cast<ColorButton*>(w->Control("btnCustomIO"))->click();
    IOWidget* io = w->ioWidget;
    QVERIFY(io->isVisible() && w->isVisible());
    io->CountCombo()->setCurrentIndex(1);  // three detections
    QVERIFY(io->Row(2)->isVisibleTo(io) && !io->Row(3)->isVisibleTo(io));
    {
        // The refusal shows one message and leaves the mapping screen open. The edit copy keeps
        // its count of 2 although the combo already says three.
        DialogScript script({});
        io->accept();
        QCOMPARE(script.texts, QStringList{LanStr(512)});
        QVERIFY(io->isVisible());
        QCOMPARE(rig.edit->custom_detect_num, 2);
    }
    io->Row(0)->box(0)->click();
    io->Row(1)->box(2)->click();
    QVERIFY(!io->Row(0)->box(2)->isEnabled());  // held by row 1
    // A fresh script counts from zero, so runs == 0 proves that this confirm asked nothing. Index
    // 1 is still -1 here and does not hold it back.
    DialogScript script({});
    io->accept();
    QCOMPARE(script.runs, 0);
    QVERIFY(!io->isVisible());
    QCOMPARE(rig.edit->custom_detect_num, 3);
    QCOMPARE((QList<int>{rig.edit->output_detect[0], rig.edit->output_detect[1], rig.edit->output_detect[2]}),
             (QList<int>{0, -1, 1}));
    QCOMPARE(static_cast<EditBox*>(w->Control("reCheck"))->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                 ->text(),
             LanStr(511).arg(LanStr(479)));
}

void TestMultiDetectionScreens::chosenFunctionNamesTheMappingInput()
{
    SettingsRig rig;
    rig.inForce->system_function = rig.inForce->system_function_set = 4;
    rig.inForce->custom_detect_num = 2;
    // Every terminal starts with the name of its own index, which is why combo 3 must show entry 3
    // after opening.
    for (int i = 0; i < 8; ++i) {
        rig.inForce->input_name_order[i] = i;
        rig.inForce->output_name_order[i] = i;
    }
    WizardParaWidget* w = rig.Build();
    CustomIONameWidget names(nullptr, w, w->ioWidget);
    names.init();
    w->SetSideScreen(WizardParaWidget::SideScreen::IOName, &names);
    rig.Open();
    QCOMPARE(names.inputCombo(3)->currentIndex(), 3);
    rig.host.rootAnswer = true;
    static_cast<ColorButton*>(w->Control("btnToIO"))->click();
    static_cast<ColorButton*>(w->Control("btnIOName"))->click();
    // Unlike the mapping screen, which opens with the settings screen still visible, the names
    // screen replaces it and brings it back on accept.
    QVERIFY(!w->isVisible() && names.isVisible());
    names.inputCombo(0)->setCurrentIndex(10);
    names.accept();
    QVERIFY(w->isVisible() && !names.isVisible());
    QCOMPARE(rig.edit->input_name_order[0], 10);
    QCOMPARE(w->ioWidget->Row(0)->inputCombo()->itemText(0), QStringLiteral("Neu A I"));
    // Confirming names alone: the bare line, and the terminal names of the strip rebuilt.
    DialogScript script({[](QDialog*) { return 1; }});
    static_cast<ColorButton*>(w->Control("btnConfirm"))->click();
    QCOMPARE(rig.host.records, QStringList{LanStr(235)});
    // The global name table follows only after the settings screen's own confirm. The names
    // screen's accept changed just the edit copy and the mapping combos.
    QCOMPARE(gaName[0], QStringLiteral("Neu A I"));
    QCOMPARE(rig.inForce->input_name_order[0], 10);
}

void TestMultiDetectionScreens::terminalLabelsPerLanguage_data()
{
    QTest::addColumn<int>("lan");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("simplified Chinese") << 0 << QStringLiteral("输入 1") << QStringLiteral("输出 4");
    QTest::newRow("English") << 1 << QStringLiteral("Input 1") << QStringLiteral("Output 4");
    QTest::newRow("traditional Chinese") << 2 << QStringLiteral("输入 1") << QStringLiteral("输出 4");
}

void TestMultiDetectionScreens::terminalLabelsPerLanguage()
{
    QFETCH(int, lan);
    QFETCH(QString, input);
    QFETCH(QString, output);
    SettingsRig rig(1920, 1080, lan);
    rig.inForce->system_function = 4;
    WizardParaWidget* w = rig.Build();
    CustomIONameWidget names(nullptr, w, w->ioWidget);
    QCOMPARE(names.inputLabel(0)->text(), input);
    QCOMPARE(names.outputLabel(2)->text(), output);
    // The number on a label is not simply the index plus one: input 0 reads 1, but input 7 reads 9
    // and output 2 reads 4.
    QCOMPARE(names.inputLabel(7)->text().right(1), QStringLiteral("9"));
    QCOMPARE(names.inputCombo(0)->count(), 16);
    QCOMPARE(names.outputCombo(0)->count(), 14);
}

QTEST_MAIN(TestMultiDetectionScreens)
#include "test_multidetectionscreens.moc"
