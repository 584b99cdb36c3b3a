/*
 * Runs the test executable a second time on a screen of a chosen size and judges the result.
 * PanelChildMain is the entry in both processes: the parent goes on to the Qt tests, which can
 * call RunAtPanelSize, and the child branches off to its own function. ChildChecksPassed then
 * reads the child's exit state and printed text.
 */
#include "support/panelchild.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <cstring>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

PanelChildRun RunAtPanelSize(QSize panel, const QString& argument)
{
    PanelChildRun run;
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        run.output = QStringLiteral("no working directory for the child");
        return run;
    }
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"panel\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(panel.width())
                   .arg(panel.height())
                   .toUtf8());
    // Closing flushes the JSON to disk before the child's platform plugin reads it.
    file.close();

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QLatin1String(kPanelChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path());
    child.start(QCoreApplication::applicationFilePath(), {argument});
    // After four minutes the run counts as failed, with the output so far kept. The QProcess kills
    // a child still running when it is destroyed, which happens before the folder is removed.
    const bool finished = child.waitForFinished(240000);
    run.output = QString::fromLocal8Bit(child.readAll());
    run.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

bool ChildChecksPassed(const PanelChildRun& run, QSize panel, const QString& summary, QString* why)
{
    // Fault lines decide first, so *why shows just those; any other failure shows the whole
    // output.
    const QStringList faults = run.output.split('\n').filter(QStringLiteral("fault: "));
    if (!faults.isEmpty()) {
        *why = faults.join('\n');
        return false;
    }
    const bool whole = run.passed && run.output.contains(summary) &&
                       run.output.contains(QStringLiteral("screen %1 x %2").arg(panel.width()).arg(panel.height()));
    if (!whole)
        *why = run.output;
    return whole;
}

int PanelChildMain(int argc, char** argv, const char* childArgument, int (*child)(int argc, char** argv),
                   QObject& test)
{
    // This comes before QApplication because a process can have only one application object at a
    // time. The count of 1 hides the extra argument from the child.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], childArgument) == 0)
            return child(1, argv);
    QApplication app(argc, argv);
    return QTest::qExec(&test, argc, argv);
}
