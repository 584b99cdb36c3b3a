// The key=value, path and empty messages of the link, and the manual-stop message.

#include "netlink/network.h"

#include "core/appclock.h"
#include "core/wizardpara.h"
#include "netlink/linkjson.h"
#include "netlink/linkseams.h"

namespace {

// Milliseconds since the epoch name the same instant whatever time zone the QDateTime carries, so
// the receiver needs no zone to read them.
qint64 utcMs(const QDateTime& time)
{
    return time.toMSecsSinceEpoch();
}

// QString::number ignores the panel's locale, so no group separators get into the numbers of a
// message.
QString num(qint64 value)
{
    return QString::number(value);
}

// A stored text field of the settings in force, read as UTF-8.
template <int N>
QString settingText(char (WizardPara::*field)[N])
{
    // N is deduced from the field, so one helper serves text fields of different sizes. Without a
    // parameter record the text is empty, and the message still goes out with its key present.
    return gpWPara ? QString::fromUtf8(StoredBytes(gpWPara->*field)) : QString();
}

}  // namespace

// Values are inserted as they are: a text holding "&" or "=" is not escaped, and is
// never read as a pattern either.
void CNT_Net::CNT_SendRecord(const QDateTime& time, const QString& user, const QString& text)
{
    // The senders here all start with this check. switchedOn counts a type absent from sendSwitch
    // as off, so a message is queued only when its switch is explicitly on.
    if (!switchedOn(SEND_RECORD))
        return;
    QueueMessage(SEND_RECORD, "device_id=" + DeviceId() + "&operater=" + user + "&utc=" + num(utcMs(time)) +
                                  "&description=" + text);
}

// The body is the bare path with no key before it; QueueMessage turns it into UTF-8.
void CNT_Net::CNT_SendAlarmPic(const QString& path)
{
    if (!switchedOn(SEND_ALARM_PIC))
        return;
    QueueMessage(SEND_ALARM_PIC, path);
}

void CNT_Net::CNT_SendTempPic(const QString& path)
{
    if (!switchedOn(SEND_TEMP_PIC))
        return;
    QueueMessage(SEND_TEMP_PIC, path);
}

void CNT_Net::CNT_SendDelTempPic(int cameraNo, int stageNo, const QString& name)
{
    if (!switchedOn(SEND_DEL_TEMP_PIC))
        return;
    QByteArray operatorId;
    {
        // CNT_SendManualStop writes operator_id under recordMutex, so it is copied under the same
        // mutex. The inner block releases the lock before the message is built and queued.
        QMutexLocker lock(&recordMutex);
        operatorId = manualStop.operator_id;
    }
    QueueMessage(SEND_DEL_TEMP_PIC, "deviceId=" + DeviceId() + "&cameraId=" + num(cameraNo) +
                                        "&detectId=" + num(stageNo) + "&template=" + name +
                                        "&utc=" + num(utcMs(AppNow())) + "&operator=" +
                                        QString::fromUtf8(operatorId));
}

void CNT_Net::CNT_SendGetProduct()
{
    if (!switchedOn(SEND_GET_PRODUCT))
        return;
    // The request has no parameters: the frame goes out with an empty body, and its type alone
    // says what is wanted.
    QueueMessage(SEND_GET_PRODUCT, QString());
}

void CNT_Net::CNT_SendGetRemindList()
{
    if (!switchedOn(SEND_GET_REMIND_LIST))
        return;
    QueueMessage(SEND_GET_REMIND_LIST, QString());
}

void CNT_Net::CNT_SendSaveNgVideo(int cameraNo, int isNg)
{
    if (!switchedOn(SEND_SAVE_NG_VIDEO))
        return;
    QByteArray product;
    {
        // As with the operator in CNT_SendDelTempPic, only the copy is made under the lock; the
        // text is built from the copy afterwards.
        QMutexLocker lock(&recordMutex);
        product = statistics.product_name;
    }
    QueueMessage(SEND_SAVE_NG_VIDEO, "device_id=" + DeviceId() + "&camera_id=" + num(cameraNo) + "&product=" +
                                         QString::fromUtf8(product) + "&isng=" + num(isNg));
}

void CNT_Net::CNT_SendTelInfo(int stage, int count)
{
    if (!switchedOn(SEND_TEL_INFO))
        return;
    // stage counts from 0 while check_id counts from 1, so stage 0 is sent as check_id=1.
    QueueMessage(SEND_TEL_INFO, "device_id=" + DeviceId() + "&check_id=" + num(stage + 1) + "&product_count=" +
                                    num(count) + "&worker_name=" + settingText(&WizardPara::CntNet_MsgTechName) +
                                    "&mobile=" + settingText(&WizardPara::CntNet_MsgTechNum));
}

// Updates the shared stop record, then saves and queues one and the same JSON text. Run state 3
// opens a stop and the next call in another state closes it. With the type switched off the method
// returns first, so the record and its file stay as they were.
void CNT_Net::CNT_SendManualStop()
{
    if (!switchedOn(SEND_MANUAL_STOP))
        return;
    // One reading of the clock serves the whole message, so utc, the slot text and the length
    // agree with each other.
    const QDateTime now = AppNow();
    const int runState = LinkSeams::RunState();
    const QByteArray operatorId = gpWPara ? StoredBytes(gpWPara->CntNet_Operator) : QByteArray();
    QByteArray body;
    {
        QMutexLocker lock(&recordMutex);
        CNT_Path_ManualStop& m = manualStop;
        if (runState == 3) {
            m.utc = utcMs(now);
            // The dashes stand for an end not known yet: a stop at 08:15 gives "08:15---:--". The
            // next branch looks for them to recognise an open stop.
            m.stop_check_timeslot = now.toString(QStringLiteral("hh:mm")).toUtf8() + "---:--";
        } else if (m.stop_check_timeslot.contains("--:--")) {
            // The length adds up over stops, in whole minutes: from 08:15:00 to 08:42:30 adds 27.
            // The slot then becomes "08:15-08:42"; with the dashes gone, a further call outside
            // state 3 adds nothing more.
            m.stop_check_timelen += int((utcMs(now) - m.utc) / 60000);
            m.stop_check_timeslot = QDateTime::fromMSecsSinceEpoch(m.utc).toString(QStringLiteral("hh:mm")).toUtf8() +
                                    '-' + now.toString(QStringLiteral("hh:mm")).toUtf8();
        }
        m.operator_id = operatorId;
        m.disalarm_operator_id = operatorId;

        CJsonDoc doc(cJSON_CreateObject());
        cJSON* o = doc.get();
        ccJSON_AddItemToObject(o, "device_id", DeviceId());
        // Run state 3 is sent as 1, run state 1 as 0, and any other as 2.
        ccJSON_AddItemToObject(o, "state", long(runState == 3 ? 1 : runState == 1 ? 0 : 2));
        ccJSON_AddItemToObject(o, "utc", long(m.utc));
        AddUtf8Text(o, "stop_check_timeslot", m.stop_check_timeslot);
        ccJSON_AddItemToObject(o, "stop_check_timelen", long(m.stop_check_timelen));
        ccJSON_AddItemToObject(o, "timeout_time", long(m.timeout_time));
        AddUtf8Text(o, "operator_id", m.operator_id);
        AddUtf8Text(o, "disalarm_operator_id", m.disalarm_operator_id);
        AddUtf8Text(o, "stop_check_reason", m.stop_check_reason);
        body = PrintBody(o);
        // Saved while the lock is still held, so two calls cannot write the file in a different
        // order from their changes to the record.
        m.SaveToFile(body.constData(), int(body.size()));
    }
    QueueBody(SEND_MANUAL_STOP, body);
}
