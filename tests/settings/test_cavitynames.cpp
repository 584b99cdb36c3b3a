// The cavity-name editor over a real "CavityDatabase.db" in a temporary working
// directory: its tables, editing and confirming across cameras, the names it refuses or
// mends, and the names the camera views read.
#include "camera/cameraglobals.h"
#include "camera/cavitynames.h"
#include "core/catalogue.h"
#include "settings/editcavitywidget.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "support/settingsrig.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString kFile = QStringLiteral("CavityDatabase.db");

// The rows of a table as a second connection reads them: key -> stored text.
QMap<QString, QString> Rows(const QString& table)
{
    QMap<QString, QString> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(kFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select Camera, CavityName from %1").arg(table));
            while (q.next())
                rows.insert(q.value(0).toString(), q.value(1).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

void Exec(const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
        db.setDatabaseName(kFile);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString& s : statements)
            QVERIFY2(q.exec(s), qPrintable(s));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
}

QString DefaultRow()
{
    QStringList names;
    for (int k = 0; k < 16; ++k)
        names << QStringLiteral("模腔%1").arg(k + 1);
    return names.join(QLatin1Char(' '));
}

// The settings screen with the editor as its side screen, two opened cameras.
struct EditorRig {
    SettingsRig rig;
    WizardParaWidget* screen;
    std::unique_ptr<EditCavitywidget> editor;
    QMap<QPair<int, int>, QString> captions;  // (camera, cavity) -> caption of its view's box

    EditorRig()
    {
        numCamera = 2;  // the rig puts the count back
        screen = rig.Build();
        editor = std::make_unique<EditCavitywidget>(nullptr, screen);
        editor->SetCaptionHook([this](int camera, int idx, const QString& name) { captions[{camera, idx}] = name; });
        editor->Databaseinit();
        editor->init();
        editor->hide();
        screen->SetSideScreen(WizardParaWidget::SideScreen::Cavity, editor.get());
        rig.Open();
    }
    void OpenEditor() { screen->SlotShowEditcavityWidget(); }
};

}  // namespace

class TestCavityNames : public QObject {
    Q_OBJECT

private slots:
    void missingTablesGetDefaultRows();
    void cancelKeepsAndConfirmCommitsEveryCamera();
    void namesAreStoredAsTyped();
    void shortStoredRowLoadsAndSaves();
    void failedStoreIsTold_data();
    void failedStoreIsTold();
    void viewsReadTheNamesInForce();
};

void TestCavityNames::missingTablesGetDefaultRows()
{
    {
        EditorRig r;
        for (const QString& table : {CavityNames::kCommitted, CavityNames::kEditing}) {
            const auto rows = Rows(table);
            QCOMPARE(rows.size(), 8);
            for (int i = 0; i < 8; ++i)
                QCOMPARE(rows.value(QStringLiteral("Camera%1").arg(i)), DefaultRow());
        }
        QCOMPARE(r.editor->getResult(1, 15), QStringLiteral("模腔16"));
        QCOMPARE(r.editor->field(0)->text(), QStringLiteral("模腔1"));
        QCOMPARE(r.editor->cameraCombo()->count(), 2);
        QCOMPARE(r.captions.size(), 32);  // the opened cameras only
        QCOMPARE(r.captions.value({1, 15}), QStringLiteral("模腔16"));
    }
    // A file with the names in force only: the editing table is added, the names stay.
    SettingsRig rig;
    Exec({"create table CavityName_table(Camera varchar(32) primary key,CavityName varchar(32))",
          "insert into CavityName_table values('Camera0','P1 P2 P3 P4 P5 P6 P7 P8 P9 P10 P11 P12 P13 P14 P15 P16')"});
    CavityNames names;
    names.Databaseinit(kFile);
    // The slots without a row get default names.
    QCOMPARE(Rows(CavityNames::kCommitted).size(), 8);
    QCOMPARE(Rows(CavityNames::kCommitted).value("Camera0").left(6), QStringLiteral("P1 P2 "));
    QCOMPARE(Rows(CavityNames::kCommitted).value("Camera7"), DefaultRow());
    QCOMPARE(Rows(CavityNames::kEditing).size(), 8);
}

void TestCavityNames::cancelKeepsAndConfirmCommitsEveryCamera()
{
    EditorRig r;
    const auto before = Rows(CavityNames::kCommitted);
    for (bool confirm : {false, true}) {
        r.OpenEditor();
        QVERIFY(r.editor->isVisible() && !r.screen->isVisible());
        r.editor->cameraCombo()->setCurrentIndex(0);
        r.editor->field(2)->setText(QStringLiteral("Left"));
        r.editor->cameraCombo()->setCurrentIndex(1);
        QCOMPARE(r.editor->editedCamera(), 1);
        QCOMPARE(r.editor->field(2)->text(), QStringLiteral("模腔3"));
        r.editor->field(0)->setText(QStringLiteral("Right"));
        if (confirm)
            r.editor->Accept();
        else
            r.editor->Reject();
        QVERIFY(!r.editor->isVisible() && r.screen->isVisible());
        if (!confirm) {
            QCOMPARE(Rows(CavityNames::kCommitted), before);
            QCOMPARE(r.editor->getResult(0, 2), QStringLiteral("模腔3"));
            QCOMPARE(r.editor->getResult(1, 0), QStringLiteral("模腔1"));
            QCOMPARE(r.captions.value({0, 2}), QStringLiteral("模腔3"));
        }
    }
    auto after = before;
    after["Camera0"] = QString(DefaultRow()).replace(QStringLiteral("模腔3 "), QStringLiteral("Left "));
    after["Camera1"] = QString(DefaultRow()).replace(QStringLiteral("模腔1 "), QStringLiteral("Right "));
    QCOMPARE(Rows(CavityNames::kCommitted), after);
    QCOMPARE(Rows(CavityNames::kEditing), after);
    QCOMPARE(r.editor->getResult(0, 2), QStringLiteral("Left"));
    QCOMPARE(r.editor->getResult(1, 0), QStringLiteral("Right"));
    QCOMPARE(r.captions.value({0, 2}), QStringLiteral("Left"));
    QCOMPARE(r.captions.value({1, 0}), QStringLiteral("Right"));
    // Reopened, the editor shows the camera edited last with its names in force.
    r.OpenEditor();
    QCOMPARE(r.editor->field(0)->text(), QStringLiteral("Right"));
}

void TestCavityNames::namesAreStoredAsTyped()
{
    EditorRig r;
    const auto before = Rows(CavityNames::kCommitted);
    r.OpenEditor();
    r.editor->field(0)->setText(QStringLiteral("a'b"));
    r.editor->field(1)->setText(QStringLiteral("%2"));
    r.editor->field(2)->setText(QString());
    r.editor->field(3)->setText(QStringLiteral("x y"));
    {
        // A blank cannot be told from the separator: refused, nothing stored, still open.
        DialogScript script({});
        r.editor->cameraCombo()->setCurrentIndex(1);
        QCOMPARE(script.texts, QStringList{SettingsTr(SettingsText::BlankInCavityName)});
        QCOMPARE(r.editor->editedCamera(), 0);
        QCOMPARE(r.editor->cameraCombo()->currentIndex(), 0);
        r.editor->Accept();
        QCOMPARE(script.runs, 2);
        QVERIFY(r.editor->isVisible());
        QCOMPARE(Rows(CavityNames::kEditing), before);
    }
    r.editor->field(3)->setText(QStringLiteral("x\ty"));
    {
        DialogScript script({});
        r.editor->Accept();
        QCOMPARE(script.runs, 1);
    }
    r.editor->field(3)->setText(QStringLiteral("xy"));
    DialogScript script({});
    r.editor->Accept();
    QCOMPARE(script.runs, 0);
    QVERIFY(!r.editor->isVisible());
    auto after = before;
    after["Camera0"] = QString(DefaultRow()).replace(QStringLiteral("模腔1 模腔2 模腔3 模腔4 "),
                                                     QStringLiteral("a'b %2 模腔3 xy "));
    QCOMPARE(Rows(CavityNames::kCommitted), after);
    QCOMPARE(r.editor->getResult(0, 0), QStringLiteral("a'b"));
    QCOMPARE(r.editor->getResult(0, 1), QStringLiteral("%2"));
    QCOMPARE(r.editor->getResult(0, 2), QStringLiteral("模腔3"));
}

void TestCavityNames::failedStoreIsTold_data()
{
    QTest::addColumn<QString>("lost");  // the table that can no longer be written
    QTest::newRow("the editing table") << CavityNames::kEditing;
    QTest::newRow("the names in force") << CavityNames::kCommitted;
}

void TestCavityNames::failedStoreIsTold()
{
    QFETCH(QString, lost);
    EditorRig r;
    r.OpenEditor();
    r.editor->field(0)->setText(QStringLiteral("Gate"));
    Exec({QStringLiteral("drop table %1").arg(lost)});
    DialogScript script({});
    r.editor->Accept();
    // Told, and still open on the names typed; nothing of them is in force.
    QCOMPARE(script.texts, QStringList{SettingsTr(SettingsText::CavityNamesNotStored)});
    QVERIFY(r.editor->isVisible());
    QCOMPARE(r.editor->field(0)->text(), QStringLiteral("Gate"));
    QCOMPARE(r.captions.value({0, 0}), QStringLiteral("模腔1"));
}

void TestCavityNames::shortStoredRowLoadsAndSaves()
{
    SettingsRig rig;
    Exec({"create table CavityName_table(Camera varchar(32) primary key,CavityName varchar(32))",
          "create table TempSave_table(Camera varchar(32) primary key,CavityName varchar(32))",
          "insert into CavityName_table values('Camera0','B1 B2')",
          "insert into TempSave_table values('Camera0','')"});
    numCamera = 1;
    WizardParaWidget* screen = rig.Build();
    EditCavitywidget editor(nullptr, screen);
    editor.Databaseinit();
    editor.init();
    QCOMPARE(editor.field(1)->text(), QStringLiteral("B2"));
    QCOMPARE(editor.field(2)->text(), QString());
    editor.Accept();
    QCOMPARE(Rows(CavityNames::kCommitted).value("Camera0"),
             QString(DefaultRow()).replace(QStringLiteral("模腔1 模腔2 "), QStringLiteral("B1 B2 ")));
}

void TestCavityNames::viewsReadTheNamesInForce()
{
    SettingsRig rig;
    Exec({"create table CavityName_table(Camera varchar(32) primary key,CavityName varchar(32))",
          "create table TempSave_table(Camera varchar(32) primary key,CavityName varchar(32))",
          "insert into CavityName_table values('Camera0','A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 A11 A12 A13 A14 A15 A16')",
          // A blank too many leaves an empty name and moves the later ones on.
          "insert into CavityName_table values('Camera1','B1  B3')",
          "insert into CavityName_table values('Camera2','C1 C2')"});
    numCamera = 2;
    CavityNames names;
    names.Databaseinit(kFile);
    QCOMPARE(names.getResult(2, 0), QString());  // not an opened camera, nothing read yet
    QCOMPARE(names.getResult(0, 0), QStringLiteral("A1"));
    QCOMPARE(names.getResult(0, 15), QStringLiteral("A16"));
    QCOMPARE(names.getResult(1, 1), QString());
    QCOMPARE(names.getResult(1, 2), QStringLiteral("B3"));
    QCOMPARE(names.getResult(1, 4), QString());
    QCOMPARE(names.getResult(0, 16), QString());
    QCOMPARE(names.getResult(0, -1), QString());
    QCOMPARE(names.getResult(3, 3), QString());  // no row: the place read last, empty for camera 1
    // A slot beyond the opened cameras keeps what was read last, whoever's it was.
    QCOMPARE(names.getResult(0, 3), QStringLiteral("A4"));
    QCOMPARE(names.getResult(2, 3), QStringLiteral("A4"));
    QCOMPARE(names.getResult(7, 0), QStringLiteral("A1"));
    // A change of the file behind the program's back is not read per paint: the names
    // in force change only through a confirm.
    Exec({"update CavityName_table set CavityName='Z' where Camera='Camera0'"});
    QCOMPARE(names.getResult(0, 0), QStringLiteral("A1"));
    names.Initialize(CavityNames::kEditing, CavityNames::kCommitted);
    QCOMPARE(names.getResult(0, 0), QStringLiteral("Z"));
}

QTEST_MAIN(TestCavityNames)
#include "test_cavitynames.moc"
