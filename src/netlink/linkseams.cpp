/*
 * Routes the link's reads of the main window, and its list answers, through one replaceable
 * function each. An accessor calls its hook when one is installed and otherwise falls back to the
 * main window, a null record or a log line. The hooks are shared by the whole process without a
 * lock, so they must not be replaced while another thread may be calling.
 */
#include "netlink/linkseams.h"

#include "core/windowlink.h"

#include <QPixmap>
#include <QWidget>

#include <glog/logging.h>

#include <utility>

namespace LinkSeams {
namespace {

// A local static is built on first use, so a hook can be set even during static initialization.
IntHook& runStateHook()
{
    static IntHook hook;
    return hook;
}

IntHook& imageStateHook()
{
    static IntHook hook;
    return hook;
}

RecordHook& recordHook()
{
    static RecordHook hook;
    return hook;
}

AnswerHook& answerHook()
{
    static AnswerHook hook;
    return hook;
}

PictureHook& pictureHook()
{
    static PictureHook hook;
    return hook;
}

}  // namespace

int RunState()
{
    if (runStateHook())
        return runStateHook()();
    return *MainWindowLink().runState;
}

int FirstImageState()
{
    if (imageStateHook())
        return imageStateHook()();
    return *MainWindowLink().firstImageState;
}

const CammerSingleton* ActiveRegionRecord(int camera)
{
    return recordHook() ? recordHook()(camera) : nullptr;
}

void Answer(int session, const QString& body)
{
    if (answerHook()) {
        answerHook()(session, body);
        return;
    }
    LOG(INFO) << "CNT: answer " << session << " with " << body.toUtf8().size() << " bytes, nobody asked";
}

QImage ScreenPicture()
{
    if (pictureHook())
        return pictureHook()();
    // The cast gives null for a missing window or a non-widget. Grabbing a widget belongs on the
    // GUI thread.
    auto* window = qobject_cast<QWidget*>(MainWindowLink().window);
    return window ? window->grab().toImage() : QImage();
}

IntHook SetRunStateHook(IntHook hook)
{
    // Handing back the previous hook lets a caller restore it afterwards.
    return std::exchange(runStateHook(), std::move(hook));
}

IntHook SetFirstImageStateHook(IntHook hook)
{
    return std::exchange(imageStateHook(), std::move(hook));
}

RecordHook SetRegionRecordHook(RecordHook hook)
{
    return std::exchange(recordHook(), std::move(hook));
}

AnswerHook SetAnswerHook(AnswerHook hook)
{
    return std::exchange(answerHook(), std::move(hook));
}

PictureHook SetScreenPictureHook(PictureHook hook)
{
    return std::exchange(pictureHook(), std::move(hook));
}

}  // namespace LinkSeams
