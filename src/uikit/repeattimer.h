#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The timer behind a held button's repeat. The panel uses a Qt timer; tests install a
// source whose time they step themselves.
class RepeatTimer {
public:
    virtual ~RepeatTimer() = default;
    // Fires `fired` once after ms milliseconds (a running timer starts anew).
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> fired;
};

using RepeatTimerFactory = std::function<std::unique_ptr<RepeatTimer>()>;
// A new timer from the source in force.
std::unique_ptr<RepeatTimer> MakeRepeatTimer();
// Installs a source; an empty function brings back the Qt timer. Returns the previous one.
RepeatTimerFactory SetRepeatTimerFactory(RepeatTimerFactory factory);
