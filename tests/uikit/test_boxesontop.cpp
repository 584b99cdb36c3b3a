// The panel has no window manager: nothing but the program decides which window lies
// on top. The program-wide boxes are made at start, before the main window, and shown
// again later; each must then lie above the main window in the X stacking order. The
// check runs in a child process of this test on an Xvfb display of its own, through the
// xcb platform, as the demo runs the program; the stacking order is read from the X
// server itself.
#include "support/kitrig.h"
#include "support/xvfbdisplay.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/passwordbox.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <xcb/xcb.h>

namespace {

constexpr char kChildArgument[] = "--stacking-child";

// The top-level windows of the display, bottom-most first (the X protocol's order).
QList<xcb_window_t> StackingOrder(xcb_connection_t* x)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
    QList<xcb_window_t> order;
    if (!tree)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        order << children[i];
    std::free(tree);
    return order;
}

// Shows each box over a full-screen main window made after it and reports, one line
// each, whether it lay above that window; "stacking ok" when all did.
int StackingChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::puts("no connection to the display");
        return 1;
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    KitRig kit(screen.width(), screen.height(), 0);
    QDialog otherDialog;  // any dialog run through ExecDialog, as the account dialogs are
    otherDialog.resize(300, 200);
    const QList<std::pair<const char*, QDialog*>> boxes = {{"message box", gpWarnBox},
                                                          {"yes/no box", gpChooseBox},
                                                          {"password box", gpPasswordBox},
                                                          {"other dialog", &otherDialog}};
    // Each box is on screen once before the main window exists, as the start-up notice is.
    for (const auto& [name, box] : boxes) {
        box->show();
        if (!QTest::qWaitForWindowExposed(box))
            std::printf("%s never shown\n", name);
        box->hide();
    }
    QWidget main;
    main.setGeometry(screen);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) {
        std::puts("the main window was never shown");
        return 1;
    }

    bool allAbove = true;
    auto check = [&](const char* name, QDialog* box) {
        if (!QTest::qWaitForWindowExposed(box))
            std::printf("%s not shown again\n", name);
        const QList<xcb_window_t> order = StackingOrder(x);
        const qsizetype boxAt = order.indexOf(xcb_window_t(box->winId()));
        const qsizetype mainAt = order.indexOf(xcb_window_t(main.winId()));
        const bool above = boxAt >= 0 && mainAt >= 0 && boxAt > mainAt;
        std::printf("%s %s the main window (%d, %d)\n", name, above ? "above" : "under", int(boxAt), int(mainAt));
        allAbove = allAbove && above;
    };
    // A notice shown while the system goes on.
    gpWarnBox->show();
    check("message box", gpWarnBox);
    gpWarnBox->hide();
    // Questions asked modally.
    for (const auto& [name, box] : boxes) {
        QTimer::singleShot(0, box, [&, name = name, box = box] {
            check(name, box);
            box->done(0);
        });
        ExecDialog(box);
    }
    xcb_disconnect(x);
    std::puts(allAbove ? "stacking ok" : "stacking wrong");
    std::fflush(stdout);
    return allAbove ? 0 : 1;
}

}  // namespace

class TestBoxesOnTop : public QObject {
    Q_OBJECT
private slots:
    void boxesShownAgainLieAboveTheMainWindow();
};

void TestBoxesOnTop::boxesShownAgainLieAboveTheMainWindow()
{
    if (!XvfbDisplay::Available())
        QSKIP("Xvfb is not installed");
    const XvfbDisplay display;
    QVERIFY2(display.isValid(), "Xvfb did not start");

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    display.Into(env);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArgument)});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(output.contains(QStringLiteral("stacking ok")), qPrintable(output));
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kChildArgument) == 0)
            return StackingChild(1, argv);
    QApplication app(argc, argv);
    TestBoxesOnTop test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_boxesontop.moc"
