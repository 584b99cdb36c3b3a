#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A simulated device run as a child process that takes line commands on its standard
// input and reports on its standard output, one line at a time.
class LineProcess {
public:
    // The bound of the waits for the process itself (its start, its end after "quit"):
    // they end on their event, the bound only ends a failing run, far above a machine
    // busy on every core.
    static constexpr int kEventWaitMs = 60000;

    LineProcess() = default;
    // Ends the process with "quit", or kills it when it does not end by itself.
    ~LineProcess();

    bool Start(const QString& program, const QStringList& args);
    // Sends one line command.
    void Send(const QString& command);
    // Waits for the next line starting with prefix (lines before it are dropped);
    // returns it, or an empty string after timeoutMs.
    QString WaitForLine(const QString& prefix, int timeoutMs);
    // Ends the process with "quit"; true when it ended by itself with exit code 0.
    bool Stop();
    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    qint64 pid() const { return process.processId(); }

private:
    QProcess process;
};
