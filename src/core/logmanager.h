#pragma once

#include <QObject>

// The message log: Qt messages written to "RECORD/LOG/<start time>_log.txt" while
// the log setting is on.
class LogManager : public QObject {
    Q_OBJECT
public:
    explicit LogManager(QObject* parent = nullptr);

    static LogManager* instance();
    static void outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg);

private:
    static LogManager* s_instance;
};
