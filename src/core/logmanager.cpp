#include "core/logmanager.h"

LogManager* LogManager::s_instance = nullptr;

LogManager::LogManager(QObject* parent) : QObject(parent)
{
    s_instance = this;
}

LogManager* LogManager::instance()
{
    return s_instance;
}

void LogManager::outputMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
