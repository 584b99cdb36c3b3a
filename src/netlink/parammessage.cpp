// The parameter message: the settings in force as one JSON object, read through the
// parameter record's field table.

#include "netlink/parammessage.h"

#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "core/cycleglobals.h"
#include "netlink/linkjson.h"
#include "netlink/network.h"

#include <glog/logging.h>

namespace {

// Most members carry the field of their own name; the others name their field.
const std::vector<ParamMessageMember>& members()
{
    using K = ParamMessageMember::Kind;
    // The rows' order is the order of the members in the JSON object. A row with only a name is an
    // integer field of that same name, element 0, while "cavity_detect" takes its number from
    // trigInDelay[1]. The list is built on the first call and shared afterwards.
    static const std::vector<ParamMessageMember> list = {
        {"device_id", K::DeviceId},
        {"finished_product_detect", K::Word, "trigInDelay", 0},
        {"cavity_detect", K::Word, "trigInDelay", 1},
        {"neutron_detect", K::Word, "trigInDelay", 2},
        {"fourth_detect", K::Word, "trigInDelay", 3},
        {"is_psw_used"},
        {"password", K::Text},
        {"semi_auto"},
        {"enabe_one_test", K::Word, "detect_enable", 0},
        {"enabe_two_test"},
        {"enable_correct"},
        {"enable_stop_mold"},
        {"front_mold_timelen"},
        {"front_auto_check_time"},
        {"ok_record_max_num"},
        {"enable_watch_dog", K::One},
        {"mold_cutoff"},
        {"max_mold_num"},
        {"enable_stop_check", K::Word, "min_spot", 0},
        {"ng_max_num"},
        {"thimble_pulse"},
        {"mold_pulse"},
        {"enable_stop_not_alarm"},
        {"is_cut_ontime"},
        {"is_cut_ontime_thimble"},
        {"enable_cutoff_ontime"},
        {"enable_pass_protect"},
        {"language", K::Word, "gLan", 0},
        {"enable_mold_backup"},
        {"location_adge"},
        {"location_level"},
        {"capture_speed"},
        {"input_timeout_len"},
        {"enable_output_thimble_pulse"},
        {"enable_disarm_before_open"},
        {"difference_multiplier"},
        {"enable_defect_detect"},
        {"enable_spot_detect"},
        {"enable_ignore_area"},
        {"enable_manual_edit"},
        {"enable_display_detail"},
        {"auto_cancel_timelen"},
        {"enable_one_not_mold"},
        {"enable_trigger_safety"},
        {"enable_network"},
        {"local_addr_1", K::Address},
        {"local_addr_2", K::NoAddress},
        {"local_addr_3", K::NoAddress},
        {"local_addr_4", K::NoAddress},
        {"mask_1", K::Address},
        {"mask_2", K::NoAddress},
        {"mask_3", K::NoAddress},
        {"mask_4", K::NoAddress},
        {"gateway_1", K::Address},
        {"gateway_2", K::NoAddress},
        {"gateway_3", K::NoAddress},
        {"gateway_4", K::NoAddress},
        {"minimum_size"},
        {"minimum_area"},
        {"serial_port"},
        {"enable_color_camera"},
        {"enable_gray_channel"},
        {"snap_shot"},
        {"min_spot"},
        {"factory_param"},
        {"report_alarm", K::Word, "output_initial_state", 2},
        {"prohibit_optimize"},
    };
    return list;
}

}  // namespace

const ParamField* ParamMessageMember::source() const
{
    // Kinds that fall to default carry a fixed value or the device id, so they have no field to
    // look up, and their branches in ParamMessageBody must not touch the null they get.
    switch (kind) {
    case Kind::Word:
    case Kind::Text:
    case Kind::Address:
        // The row's field name goes first, the member name is the fallback: "language" looks up
        // "gLan", "mold_pulse" looks up "mold_pulse".
        return FindParamField(field ? field : member);
    default:
        return nullptr;
    }
}

const std::vector<ParamMessageMember>& ParamMessageMembers()
{
    return members();
}

QByteArray ParamMessageBody(const WizardPara& para, const QString& deviceId)
{
    using K = ParamMessageMember::Kind;
    WizardPara& w = const_cast<WizardPara&>(para);  // the table's accessors take a record; nothing is written
    CJsonDoc doc(cJSON_CreateObject());
    cJSON* o = doc.get();
    // A row whose field is missing, of another type or too short adds nothing, so the receiver
    // sees the member absent rather than with a made-up value.
    for (const ParamMessageMember& m : members()) {
        const ParamField* f = m.source();
        switch (m.kind) {
        case K::DeviceId:
            ccJSON_AddItemToObject(o, m.member, deviceId);
            break;
        case K::One:
            ccJSON_AddItemToObject(o, m.member, 1L);
            break;
        case K::NoAddress:
            AddUtf8Text(o, m.member, "0.0.0.0");
            break;
        case K::Word:
            // The element must lie inside the field: "report_alarm" reads element 2, so
            // output_initial_state needs at least three integers. Only the upper end is tested,
            // because the table holds no negative element.
            if (f && f->type == ParamType::Int && m.element < f->count)
                ccJSON_AddItemToObject(o, m.member, long(f->ints(w)[m.element]));
            break;
        case K::Text:
            if (f && f->type == ParamType::Text)
                AddStoredText(o, m.member, f->text(w), 100);
            break;
        case K::Address:
            if (f && f->type == ParamType::Int && f->count >= 4) {
                const int* a = f->ints(w);
                AddUtf8Text(o, m.member, QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]).toUtf8());
            }
            break;
        }
    }
    cJSON* cameras = cJSON_AddArrayToObject(o, "camera");
    // All eight slots are created whatever the number of cameras connected, so a slot's place in
    // the array always matches its index.
    for (int i = 0; i < 8; ++i)
        cJSON_AddItemToArray(cameras, cJSON_CreateObject());
    for (int i = 0; i < 8; ++i) {
        // The array keeps ownership of the object; c is only borrowed for filling it in.
        cJSON* c = cJSON_GetArrayItem(cameras, i);
        // The id is text and counts from 1, so slot 0 is sent as "1" and slot 7 as "8".
        AddUtf8Text(c, "camera_id", QByteArray::number(i + 1));
        ccJSON_AddItemToObject(c, "expose_time", long(para.expose_time[i]));
        ccJSON_AddItemToObject(c, "adjust_plus", long(para.adjust_plus[i]));
        // The two counters and the serial number below come from globals, not from para, so they
        // show the state at the moment of the call even when para is another record.
        ccJSON_AddItemToObject(c, "num_fail_detect", long(gFailNum[i]));
        ccJSON_AddItemToObject(c, "num_all_detect", long(gAllNum[i]));
        ccJSON_AddItemToObject(c, "sharp", long(para.sharp[i]));
        ccJSON_AddItemToObject(c, "contrast", long(para.contrast[i]));
        AddStoredText(c, "camera_serial", gSerialNB[i], int(sizeof gSerialNB[i]));
    }
    return PrintBody(o);
}

void CNT_Net::CNT_SendParam()
{
    // The record pointer is tested before it is dereferenced below; without a record nothing is
    // queued.
    if (!switchedOn(SEND_PARAM) || !gpWPara)
        return;
    QueueBody(SEND_PARAM, ParamMessageBody(*gpWPara, DeviceId()));
}
