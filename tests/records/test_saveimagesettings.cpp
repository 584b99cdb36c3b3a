// The image-storage settings dialog hands back what the operator left in it.

#include "records/saveimagesettingdailog.h"
#include "uikit/checkbox.h"
#include "uikit/edit.h"

#include <QtTest>

// Round-trips settings through the dialog without showing it: each data row is loaded with init(),
// the days text is optionally replaced, and the map filled by save() is compared whole, so a
// missing or extra key fails too.
class TestSaveImageSettings : public QObject {
    Q_OBJECT
private slots:
    void initAndSave_data()
    {
        QTest::addColumn<QVariantMap>("given");
        QTest::addColumn<QString>("typed");  // days box text afterwards; "" leaves it
        QTest::addColumn<QVariantMap>("saved");
        QTest::newRow("all three") << QVariantMap{{"days", 31}, {"useDiskSaveImage", 1}, {"lostUpanAlarm", 1}}
                                   << "" << QVariantMap{{"days", 31}, {"useDiskSaveImage", 1}, {"lostUpanAlarm", 1}};
        QTest::newRow("typed days") << QVariantMap{{"days", 31}, {"useDiskSaveImage", 0}, {"lostUpanAlarm", 0}}
                                    << "7" << QVariantMap{{"days", 7}, {"useDiskSaveImage", 0}, {"lostUpanAlarm", 0}};
        // Text that is no number saves as days -1, not the 31 loaded before; the two keys not
        // given come back as 0.
        QTest::newRow("no whole number") << QVariantMap{{"days", 31}} << "abc"
                                         << QVariantMap{{"days", -1}, {"useDiskSaveImage", 0}, {"lostUpanAlarm", 0}};
        // With nothing loaded or typed, save() still writes all three keys.
        QTest::newRow("missing keys leave controls") << QVariantMap{} << ""
                                                     << QVariantMap{{"days", -1}, {"useDiskSaveImage", 0},
                                                                    {"lostUpanAlarm", 0}};
    }
    void initAndSave()
    {
        QFETCH(QVariantMap, given);
        QFETCH(QString, typed);
        SaveImageSettingDailog dialog(nullptr);
        // isVisible() would be false for any child of an unshown dialog; isHidden() tells the
        // box's own state.
        QVERIFY(dialog.lostDiskBox()->isHidden());
        dialog.init(given);
        // Typed after init() so that it replaces the loaded value: 31 becomes 7.
        if (!typed.isEmpty())
            dialog.daysBox()->setText(typed);
        QVariantMap saved;
        dialog.save(saved);
        QTEST(saved, "saved");
    }
};

QTEST_MAIN(TestSaveImageSettings)
#include "test_saveimagesettings.moc"
