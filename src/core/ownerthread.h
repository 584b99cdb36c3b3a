#pragma once

#include <functional>

class QObject;

// Runs work on the thread that owns `owner`: at once when called there, otherwise
// queued to that thread's event loop. Objects such as database connections that
// belong to one thread are used only from it this way.
void RunOnOwnerThread(QObject* owner, std::function<void()> work);
