#pragma once

#include <QString>

// The record of every machine and system setting. Every subsystem reads its fields
// by name. Two instances live for the whole run: gpWPara (in force) and gpWParaBak
// (the settings screen's working copy). Load, save, range rules and the text dump
// all walk the one field table of wizardparafields.h.
class WizardPara {
public:
    WizardPara();
    ~WizardPara();

    // Stored rows over the main window's connections "dbIn" (PARAM.db) and "dbT"
    // (SN.db), sysadd.txt and name.txt (wizardpararows.h). The savers return false,
    // after logging, when anything was not stored; a failed save changes no row.
    void LoadDatafromFile();
    bool SaveDatatoFile();
    bool SaveAddFile();
    bool SaveChkDBItem(const QString& name);

    // One log line with every setting; occasion 0 start-up, 1 settings opened,
    // anything else settings closed.
    QString inserterAllParam(int occasion);

    // Applies the range rules of the load to the fields that carry one.
    void ApplyLoadRules();
    // Gives the fields that have a value of their own for "nothing stored" that value;
    // the load does this before it reads the rows.
    void SetUnstoredValues();

    int expose_time[8];
    int adjust_plus[8];
    int sharp[8];
    int contrast[8];
    int gamma[8];
    int trigInDelay[9];
    int detect_input[9];
    int detect_output[9];
    int input_initial_state[9];
    int output_initial_state[9];
    int semi_auto;
    int detect_enable[8];
    int enabe_two_test;
    int enable_stop_mold;
    int enable_stop_thimble;
    int enable_correct;
    int mold_cutoff;
    int is_psw_used;
    int enable_template_update;
    int enable_product_detect;
    int recheck_delay;
    int continuous_ng_num;
    int serial_count;
    int max_mold_num;
    int ng_max_num;
    int ok_record_max_num;
    int location_level;
    int capture_speed;
    int difference_multiplier;
    int auto_cancel_timelen;
    int front_mold_timelen;
    int front_auto_check_time;
    int thimble_pulse;
    int mold_pulse;
    int output4_pulse;
    int input_timeout_len;
    int shake_erase_time;
    int timing_alarm;
    int skip_detect_num;
    int minimum_size;
    int minimum_area;
    int enable_cutoff_ontime;
    int enable_stop_not_alarm;
    int enable_mold_not_alarm;
    int enable_output_thimble_pulse;
    int is_cut_ontime;
    int is_cut_ontime_thimble;
    int enable_ok_ng_pulse;
    int enable_ok_mold_ng_thimble;
    int enable_cut_thimble_alarm;
    int enable_cut_mold_alarm;
    int enable_separate_ok_ng;
    int enable_mold_ng_output4;
    int enable_pass_protect;
    int enable_template_protect;
    int enable_ignore_protect;
    int enable_stop_protect;
    int enable_disarm_before_open;
    int enable_defect_detect;
    int enable_spot_detect;
    int enable_ignore_area;
    int enable_manual_edit;
    int enable_display_detail;
    int enable_trigger_safety;
    int enable_one_not_mold;
    int enable_auto_area;
    int enable_statistics;
    int enable_mold_backup;
    int location_adge;
    int template_is_ng;
    int enable_roi_display;
    int enable_cavity_display;
    int enable_log;
    int enable_skip_detect;
    int hide_ng_num;
    int enable_camera_check;
    int enable_io_warn;
    int ignore_thimble_num;
    int serial_port;
    int enable_color_camera;
    int enable_gray_channel;
    int prohibit_optimize;
    int min_spot;
    int snap_shot;
    int factory_param;
    int system_function;
    int system_function_set;
    int mold_side;
    int pre_cut_time;
    int enable_auto_exposure;
    int enable_auto_wdr;
    int save_ok_record;
    int save_test_images;
    int enable_separate_signal;
    int enable_black_area;
    int enable_white_area;
    int enable_white_number;
    int enable_black_number;
    int enable_similarity;
    int enable_distance;
    int rotate_angle;
    int spare_value;
    char password[100];
    int days;
    int lostUpanAlarm;
    int useDiskSaveImage;
    int enable_network;
    int local_addr_1[4];
    int mask_1[4];
    int gateway_1[4];
    int cnt_net_enable;
    char CntNet_UseName[100];
    int video_type;
    int video_fps;
    int enable_ng_video;
    int enable_tel_info;
    char CntNet_MsgTechName[100];
    char CntNet_MsgTechNum[100];
    char CntNet_ProName[100];
    int product_serial;
    int product_moldcavity;
    int product_num;
    char CntNet_Operator[100];
    int system7_12;
    int custom_detect_num;
    int output_detect[8];
    int custom_input[8];
    int custom_cut_mode[8];
    int output_order[9];
    int input_name_order[8];
    int output_name_order[8];
    int io_count;
    int detect_out_of_order;
    int enable_ext_trigger;
    int refresh_after_detect;
    int no_refresh_after_alarm;
    int system10_17;
    int system11_table1[16];
    int system11_table2[16];
    int horizontal_mirror[8];
    int vertical_mirror[8];
    int para_group;
    int enable_image_adjust;
    int show_capture_mode;
    int enable_detect_cycle;
    int alarm_sync_thimble;
    int ng_to_continuous;
    int timed_continuous;
    int roi_ng_warn_count;
    int camera_pair;
    int camera_pair_output;
};

// Field-by-field equality over the field table (the settings screen's change check).
bool operator==(const WizardPara& a, const WizardPara& b);

// Globals that belong to the record's load.
extern int gLan;               // UI language: 0 simplified Chinese, 1 English, 2 traditional Chinese
extern int gDNum;              // detection stages per moulding cycle in force
extern QString gaName[18];     // display names of the I/O terminals
extern char gSerialNB[8][100]; // camera serial bound to each slot, "0" none

extern WizardPara* gpWPara;
extern WizardPara* gpWParaBak;
