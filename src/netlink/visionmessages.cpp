// The region, cycle-result and alarm-cleared messages.

#include "netlink/network.h"

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "netlink/linkjson.h"
#include "netlink/linkseams.h"
#include "vision/cammersingleton.h"
#include "vision/paramroi.h"

#include <glog/logging.h>

namespace {

const char* runStateText(int state)
{
    // States outside 1 to 3 give an empty text, so the message still carries its "state" member.
    switch (state) {
    case 1: return "正在检测";
    case 2: return "模板训练中";
    case 3: return "停止检测";
    default: return "";
    }
}

const char* triggerText(int code)
{
    // Negative codes are pictures taken by hand, positive ones come from the machine's signals; 0
    // and unknown codes give an empty text.
    switch (code) {
    case 1: return "开模到位";
    case 2: return "安全门";
    case 3: return "顶针";
    case -1: return "成品手动抓拍";
    case -2: return "模腔手动抓拍";
    default: return "";
    }
}

const char* clearingText(int imageState)
{
    switch (imageState) {
    case 4: return "不检测此模解除";
    case 5: return "添加为模板解除";
    case 6: return "重新检测切换到模腔检测";
    case 7: return "进行重检检测";
    case 8: return "重检检测OK";
    default: return "";
    }
}

void addPoint(cJSON* region, int k, int x, int y)
{
    // The corner number becomes part of the member name: k = 1 gives "top_1_x" and "top_1_y".
    // Corners count from 0, unlike cameras, stages and regions, which are sent from 1.
    ccJSON_AddItemToObject(region, QStringLiteral("top_%1_x").arg(k).toLatin1().constData(), long(x));
    ccJSON_AddItemToObject(region, QStringLiteral("top_%1_y").arg(k).toLatin1().constData(), long(y));
}

// The object of array whose member key is the number id; null when there is none.
cJSON* findById(cJSON* array, const char* key, int id)
{
    cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array)
    {
        const cJSON* value = cJSON_GetObjectItemCaseSensitive(item, key);
        // Only a numeric member can match. An id stored as text, as "camera_id" is in the region
        // message, would never be found here.
        if (value && cJSON_IsNumber(value) && value->valuedouble == double(id))
            return item;
    }
    return nullptr;
}

QByteArray operatorText()
{
    // Without a parameter record the operator is sent as an empty text instead of being left out.
    return gpWPara ? StoredBytes(gpWPara->CntNet_Operator) : QByteArray();
}

}  // namespace

void CNT_Net::CNT_SendROIParam(int camera, int stage)
{
    // Testing the switch first keeps a disabled message from looking up the record and logging a
    // warning about it.
    if (!switchedOn(SEND_ROI_PARAM))
        return;
    const CammerSingleton* record = LinkSeams::ActiveRegionRecord(camera);
    if (!record) {
        LOG(WARNING) << "CNT: camera " << camera + 1 << " has no region record to report";
        return;
    }
    SendRegionStage(*record, stage);
}

void CNT_Net::SendRegionStage(const CammerSingleton& r, int stage)
{
    // The switch is tested again because this method can also be called without CNT_SendROIParam.
    // The stage is tested before it is used as an index into the record's arrays.
    if (!switchedOn(SEND_ROI_PARAM) || stage < 0 || stage >= CammerSingleton::kStages)
        return;
    CJsonDoc doc(cJSON_CreateObject());
    cJSON* o = doc.get();
    // The limit keeps the loop inside the record's arrays when the stored count is negative or too
    // large; a negative count gives an empty list.
    const int count = qBound(0, r.roi_count[stage], CammerSingleton::kMaxRoi);
    ccJSON_AddItemToObject(o, "device_id", DeviceId());
    AddUtf8Text(o, "camera_id", QByteArray::number(r.camera_index + 1));
    ccJSON_AddItemToObject(o, "detect", long(stage + 1));
    ccJSON_AddItemToObject(o, "count", long(r.roi_count[stage]));
    cJSON* regions = cJSON_AddArrayToObject(o, "roi");
    for (int i = 0; i < count; ++i) {
        cJSON* region = cJSON_CreateObject();
        cJSON_AddItemToArray(regions, region);
        ccJSON_AddItemToObject(region, "roi_idx", long(i + 1));
        ccJSON_AddItemToObject(region, "min_size", long(r.min_size[stage][i]));
        ccJSON_AddItemToObject(region, "sensibility", long(r.sensibility[stage][i]));
        ccJSON_AddItemToObject(region, "max_area", long(r.max_area[stage][i]));
        ccJSON_AddItemToObject(region, "algorithm", long(r.algorithm[stage][i]));
        // The output point is indexed by region alone, so region i reports the same one for every
        // stage.
        ccJSON_AddItemToObject(region, "output_point", long(r.output_point[i]));
        // Both radii stay 0 for shapes other than circles and are still sent, which gives every
        // region the same closing members.
        long inR = 0;
        long outR = 0;
        switch (r.roi_type[stage][i]) {
        case CammerSingleton::kRect: {
            const QRect& c = r.rect_shape[stage][i].rect;
            ccJSON_AddItemToObject(region, "roi_type", 0L);
            ccJSON_AddItemToObject(region, "top_point_count", 2L);
            addPoint(region, 0, c.left(), c.top());
            // QRect's right and bottom are the last pixels inside: left 10 and width 100 give 109,
            // not 110.
            addPoint(region, 1, c.right(), c.bottom());
            break;
        }
        case CammerSingleton::kCircle: {
            const Circle& c = r.circle_shape[stage][i];
            ccJSON_AddItemToObject(region, "roi_type", 1L);
            ccJSON_AddItemToObject(region, "top_point_count", 1L);
            addPoint(region, 0, c.centre_x, c.centre_y);
            inR = c.inner_radius;
            outR = c.radius;
            break;
        }
        case CammerSingleton::kPolygon: {
            const QVector<QPoint>& points = r.polygon_shape[stage][i].points;
            ccJSON_AddItemToObject(region, "roi_type", 2L);
            ccJSON_AddItemToObject(region, "top_point_count", long(points.size()));
            // The number of "top_" pairs varies with the polygon, so a reader needs
            // "top_point_count" to know where they end.
            for (int k = 0; k < points.size(); ++k)
                addPoint(region, k, points.at(k).x(), points.at(k).y());
            break;
        }
        default:
            // A region of unknown type still takes its place in the list, with no corners, so the
            // entries after it keep their order.
            ccJSON_AddItemToObject(region, "roi_type", -1L);
            ccJSON_AddItemToObject(region, "top_point_count", 0L);
            break;
        }
        ccJSON_AddItemToObject(region, "in_r", inR);
        ccJSON_AddItemToObject(region, "out_r", outR);
    }
    QueueBody(SEND_ROI_PARAM, PrintBody(o));
}

void CNT_Net::CNT_SendStatistics_Once(const QList<param_roi>& results, bool ng, int trigger)
{
    if (!switchedOn(SEND_STATISTICS_ONCE))
        return;
    // The time is kept in the object because CNT_SendCancle sends it again as "bind_utc", tying a
    // cleared alarm to this cycle. It must be set before the body is built, and it stays unchanged
    // while this message is switched off.
    bindUtc = AppNow().toMSecsSinceEpoch();
    CJsonDoc doc(cJSON_CreateObject());
    cJSON* o = doc.get();
    ccJSON_AddItemToObject(o, "device_id", DeviceId());
    ccJSON_AddItemToObject(o, "utc", long(bindUtc));
    AddUtf8Text(o, "state", runStateText(LinkSeams::RunState()));
    AddUtf8Text(o, "detect_method", triggerText(trigger));
    AddUtf8Text(o, "product_name", gpWPara ? StoredBytes(gpWPara->CntNet_ProName) : QByteArray());
    // The serial goes out as text and the next two values as numbers; without a record they are
    // "0" and 0.
    AddUtf8Text(o, "product_serial", QByteArray::number(gpWPara ? gpWPara->product_serial : 0));
    ccJSON_AddItemToObject(o, "product_num", long(gpWPara ? gpWPara->product_num : 0));
    ccJSON_AddItemToObject(o, "product_moldcavity", long(gpWPara ? gpWPara->product_moldcavity : 0));
    AddUtf8Text(o, "product_operator", operatorText());
    ccJSON_AddItemToObject(o, "result", long(ng ? 1 : 0));
    cJSON* cameras = cJSON_AddArrayToObject(o, "array");
    // The flat list becomes a tree of cameras, stages and regions, each camera or stage being made
    // when its first result turns up. Results for camera 0 with stages 0, 1 and 0 give one camera
    // with two stages, the first holding two regions. Order follows first appearance, not the ids.
    for (const param_roi& result : results) {
        const int c = result.camera_id;
        // The index must be in range before it reaches gFailNum and gAllNum; a result with a
        // foreign camera number is skipped and the rest still go out.
        if (c < 0 || c >= numCamera || c >= 8)
            continue;
        cJSON* camera = findById(cameras, "camera_id", c + 1);
        if (!camera) {
            camera = cJSON_CreateObject();
            cJSON_AddItemToArray(cameras, camera);
            // The id is added as a number, which findById needs to recognise this camera for the
            // next result.
            ccJSON_AddItemToObject(camera, "camera_id", long(c + 1));
            ccJSON_AddItemToObject(camera, "device_ng", long(gFailNum[c]));
            ccJSON_AddItemToObject(camera, "device_all", long(gAllNum[c]));
            // The empty list is made together with the camera, so the lookup further down finds it
            // for each later result.
            cJSON_AddArrayToObject(camera, "detect_array");
        }
        const int d = result.detect_id;
        // The camera was added before this test, so one whose results all lie in later stages
        // still appears, with its counters and an empty "detect_array".
        if (d < 0 || d > 4)
            continue;  // five stages are reported, not eight
        cJSON* stages = cJSON_GetObjectItemCaseSensitive(camera, "detect_array");
        cJSON* stage = findById(stages, "detect_id", d + 1);
        if (!stage) {
            stage = cJSON_CreateObject();
            cJSON_AddItemToArray(stages, stage);
            ccJSON_AddItemToObject(stage, "detect_id", long(d + 1));
            cJSON_AddArrayToObject(stage, "roi_array");
        }
        // Regions are not looked up first: two results with the same region number give two
        // entries.
        cJSON* region = cJSON_CreateObject();
        cJSON_AddItemToArray(cJSON_GetObjectItemCaseSensitive(stage, "roi_array"), region);
        ccJSON_AddItemToObject(region, "roi_id", long(result.roi_id + 1));
        ccJSON_AddItemToObject(region, "algorithm_type", long(result.algorithm_type));
        ccJSON_AddItemToObject(region, "algorithm_result", long(result.algorithm_result));
        ccJSON_AddItemToObject(region, "algorithm_premin", long(result.algorithm_premin));
        ccJSON_AddItemToObject(region, "algorithm_premax", long(result.algorithm_premax));
        ccJSON_AddItemToObject(region, "is_alarm", long(result.is_alarm));
    }
    QueueBody(SEND_STATISTICS_ONCE, PrintBody(o));
}

void CNT_Net::CNT_SendCancle()
{
    if (!switchedOn(SEND_CANCLE))
        return;
    CJsonDoc doc(cJSON_CreateObject());
    cJSON* o = doc.get();
    ccJSON_AddItemToObject(o, "device_id", DeviceId());
    // This is the time of the last cycle result built by CNT_SendStatistics_Once, while "utc"
    // below is the moment of clearing.
    ccJSON_AddItemToObject(o, "bind_utc", long(bindUtc));
    ccJSON_AddItemToObject(o, "utc", long(AppNow().toMSecsSinceEpoch()));
    // The reason is taken from the first image's state at the time of the call, so that state must
    // still be the clearing one; outside 4 to 8 the text is empty.
    AddUtf8Text(o, "method", clearingText(LinkSeams::FirstImageState()));
    AddUtf8Text(o, "product_operator", operatorText());
    QueueBody(SEND_CANCLE, PrintBody(o));
}
