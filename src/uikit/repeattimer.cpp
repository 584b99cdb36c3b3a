/*
 * Hands out timers from a replaceable source held in one function-local static. While that source
 * is empty, each request gets a single-shot Qt timer, and a new source affects later requests
 * only.
 */
#include "uikit/repeattimer.h"

#include <QTimer>

#include <utility>

namespace {

class QtRepeatTimer : public RepeatTimer {
public:
    QtRepeatTimer()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // The callback may still be unset at timeout, and calling an empty std::function
            // throws.
            if (fired)
                fired();
        });
    }
    void start(int ms) override { timer.start(ms); }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }

private:
    QTimer timer;
};

RepeatTimerFactory& factory()
{
    static RepeatTimerFactory f;
    return f;
}

}  // namespace

std::unique_ptr<RepeatTimer> MakeRepeatTimer()
{
    if (factory())
        return factory()();
    return std::make_unique<QtRepeatTimer>();
}

RepeatTimerFactory SetRepeatTimerFactory(RepeatTimerFactory f)
{
    return std::exchange(factory(), std::move(f));
}
