/*
 * Watches presses and releases on their way to the windows, and swallows a press that arrives
 * while the screen is off. A press restarts the logout and screen timers and, with gCameraID 0,
 * starts a three-second hold timer; a release stops that timer or, once tsc_pending is set, runs
 * ./tsc and reboots. touchWasSwallowed links a swallowed touch to the mouse press Qt makes from
 * it.
 */
#include "core/touchfilter.h"

#include "camera/cameraglobals.h"
#include "core/globals.h"
#include "core/paneldevice.h"
#include "core/wizardpara.h"
#include "platform/host.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace {

enum class Touch { None, Pressed, NotPressed };

Touch Classify(QEvent* event, bool* synthesized)
{
    *synthesized = false;
    switch (event->type()) {
    case QEvent::TouchBegin:
        return Touch::Pressed;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return Touch::NotPressed;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        *synthesized = me->source() != Qt::MouseEventNotSynthesized;
        // A release no longer lists its own button, so it reads as NotPressed, as does a move with
        // no button held.
        return me->buttons() == Qt::LeftButton ? Touch::Pressed : Touch::NotPressed;
    }
    default:
        return Touch::None;
    }
}

void Restart(QTimer* timer, int seconds)
{
    // Zero or less leaves the timer as it is; it doesn't stop it.
    if (timer && seconds > 0)
        timer->start(seconds * 1000);
}

}  // namespace

bool TouchFilter::filter(const TouchFilterWindow& window, QObject* watched, QEvent* event)
{
    // Qt hands the same input on to widgets; looking at windows alone counts it once.
    if (!watched || !watched->isWindowType())
        return false;
    bool synthesized = false;
    const Touch touch = Classify(event, &synthesized);
    if (touch == Touch::None)
        return false;

    // A mouse event Qt made from a touch is the same finger: counted already at the touch.
    if (synthesized) {
        // Without this, the touch that only woke the screen would still click what lies under it.
        if (event->type() == QEvent::MouseButtonPress && touchWasSwallowed) {
            touchWasSwallowed = false;
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::TouchBegin)
        touchWasSwallowed = false;

    if (touch == Touch::NotPressed) {
        if (gCameraID != 0)
            return false;
        if (window.tsc_pending && *window.tsc_pending) {
            gisRunWTD = false;
            Host::run(QStringLiteral("./tsc"));
            if (window.sleep)
                window.sleep(500);
            if (window.flushAll)
                window.flushAll();
            Host::run(QStringLiteral("reboot"));
            *window.tsc_pending = 0;
            return false;
        }
        if (window.tsc_timer && window.tsc_timer->isActive())
            window.tsc_timer->stop();
        return false;
    }

    // A running timer is not restarted, so moves with the button held don't prolong the three
    // seconds.
    if (gCameraID == 0 && window.tsc_timer && !window.tsc_timer->isActive() &&
        !(window.tsc_pending && *window.tsc_pending))
        window.tsc_timer->start(3000);

    if (gpWPara) {
        Restart(window.logout_timer, gpWPara->auto_cancel_timelen);
        Restart(window.lcd_timer, gpWPara->location_level);
    }

    if (ScreenOffFlag()) {
        LCDOnOff(1);
        if (event->type() == QEvent::TouchBegin)
            touchWasSwallowed = true;
        return true;
    }
    return false;
}
