/*
 * Turns the stored system function into detection stages, trigger inputs and terminal names.
 * SetupStagesBySystemFunction picks one of three set-ups, which write their results into both
 * WizardPara and ModeStages. RetrainExistingCameras relies on the detect_enable flags written
 * there, so the set-up has to run before it. The naming functions are independent of the stages
 * and fill an array the caller supplies.
 */
#include "core/modesetup.h"

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

const int TriginNo[8] = {1, 3, 4, 5, 6, 7, 8, 9};

const char* const gInName[16][3] = {
    {"开模到位", "Mol op", "開模到位"},   {"安全门关", "clo door", "安全門關"}, {"安全门开", "op door", "安全門開"},
    {"顶针退", "Thim O", "頂針退"},       {"顶针进", "Thim I", "頂針進"},       {"开模阀", "Mol val", "開模閥"},
    {"机械手", "Manip", "機械手"},        {"复位键", "Res but", "復位鍵"},      {"滑块退", "Slid bac", "滑塊退"},
    {"机手上行", "Mac up", "機手上行"},   {"中子A进", "Neu A I", "中子A進"},    {"中子A退", "Neu A O", "中子A退"},
    {"中子B进", "Neu B I", "中子B進"},    {"中子B退", "Neu B O", "中子B退"},    {"中子C进", "Neu C I", "中子C進"},
    {"中子C退", "Neu C O", "中子C退"},
};

const char* const gOutName[14][3] = {
    {"允许合模", "Al clam", "允許合模"},  {"允许顶针", "Al thim", "允許頂針"},   {"中子A进", "Neu A I", "中子A進"},
    {"中子A退", "Neu A O", "中子A退"},    {"中子B进", "Neu B I", "中子B進"},    {"中子B退", "Neu B O", "中子B退"},
    {"中子C进", "Neu C I", "中子C進"},    {"中子C退", "Neu C O", "中子C退"},    {"允许绞牙", "Al thread", "允許絞牙"},
    {"允许旋转", "Rot", "允許旋轉"},      {"允许左移", "L shift", "允許左移"},  {"允许右移", "R shift", "允許右移"},
    {"允许移模", "Mov mol", "允許移模"},  {"机手动作", "Mac mov", "機手動作"},
};

StageRetrainHook gStageRetrain = nullptr;

namespace {

// Standard and auto parts: stage 0 the product, stage 1 the mould cavity.
void setupSingleMould(WizardPara& p, ModeStages& s)
{
    p.io_count = 4;
    s.dNum = 2;
    p.detect_enable[0] = p.enable_product_detect;
    p.detect_enable[1] = 1;
    p.detect_input[0] = 0;
    // In semi-automatic mode stage 1 has input 2 to itself; otherwise both stages share input 0.
    p.detect_input[1] = p.semi_auto ? 2 : 0;
    // Either option alone is enough to start outputs 4 to 7 at 0; they start at 1 only with both
    // off.
    const int state = (p.enable_stop_not_alarm || p.enable_separate_ok_ng) ? 0 : 1;
    for (int i = 4; i <= 7; ++i)
        p.output_initial_state[i] = state;
}

// Two-colour and turntable: stages 0, 1 belong to the left mould, 2, 3 to the right.
void setupTwoMoulds(WizardPara& p, ModeStages& s)
{
    p.io_count = 4;
    s.dNum = 4;
    // The correction is written back to the record, so a stored side of 7 becomes 0 and the switch
    // below sets up the left mould alone.
    if (p.mold_side > 3)
        p.mold_side = 0;
    const int product = p.enable_product_detect ? 1 : 0;
    const bool turntable = p.system_function == 2;
    const bool semi = p.semi_auto != 0;
    int enable[4];
    int input0 = 0;
    int input1 = 0;
    // For example, side 1 on a turntable gives the flags 0, 0, product, 1 and input 3 for both
    // entries; semi-automatic mode changes only the second input, to 2.
    switch (p.mold_side) {
    case 0:
        enable[0] = product, enable[1] = 1, enable[2] = 0, enable[3] = 0;
        s.currentMoldLeft = 1;
        input0 = 0;
        input1 = turntable ? (semi ? 2 : 0) : 2;
        break;
    case 1:
        enable[0] = 0, enable[1] = 0, enable[2] = product, enable[3] = 1;
        s.currentMoldLeft = 0;
        input0 = turntable ? 3 : 0;
        input1 = turntable ? (semi ? 2 : 3) : 3;
        break;
    // With both moulds in use, currentMoldLeft keeps the value the caller passed in.
    default:  // 2 or 3: both moulds
        enable[0] = product, enable[1] = 1, enable[2] = product, enable[3] = 1;
        input0 = turntable ? 255 : 0;
        input1 = turntable ? (semi ? 2 : 255) : 255;
        break;
    }
    for (int i = 0; i < 4; ++i)
        p.detect_enable[i] = enable[i];
    // Only these two entries are set; detect_input from 2 up and detect_enable from 4 up keep what
    // they held.
    p.detect_input[0] = input0;
    p.detect_input[1] = input1;
}

// multi-Det: each detection position runs the custom detection output_detect names.
void setupCustom(WizardPara& p, ModeStages& s)
{
    const int n = p.custom_detect_num;
    s.dNum = n;
    p.io_count = n;
    // Runs over all eight positions, not just the first n, so that flags left by an earlier set-up
    // are switched off. output_order is written only below n.
    for (int j = 0; j < 8; ++j) {
        bool on = false;
        int input = -1;
        if (j < n) {
            int f = p.output_detect[j];
            if (f < 0 || f >= 8)
                f = -1;  // stored value names no detection
            p.output_order[j] = f;
            // Position 0 also depends on the product detection setting; later positions need only
            // a valid detection.
            on = f != -1 && (j > 0 || p.enable_product_detect);
            if (on) {
                const int choice = p.custom_input[f];
                // The table holds 1-based terminals and detect_input counts from 0: choice 1 reads
                // TriginNo[1], which is 3, and stores input 2.
                if (choice >= 0 && choice < 8)
                    input = TriginNo[choice] - 1;
                else
                    on = false;  // stored value names no trigger input
            }
        }
        p.detect_enable[j] = on ? 1 : 0;
        p.detect_input[j] = on ? input : -1;
    }
}

QString tableName(const char* const table[][3], int rows, int row, int lan)
{
    if (row < 0 || row >= rows || lan < 0 || lan > 2)
        return QString();
    return QString::fromUtf8(table[row][lan]);
}

}  // namespace

void SetupStagesBySystemFunction(WizardPara& para, ModeStages& stages)
{
    switch (para.system_function) {
    case 0:
    case 3:
        setupSingleMould(para, stages);
        break;
    case 1:
    case 2:
        setupTwoMoulds(para, stages);
        break;
    case 4:
        setupCustom(para, stages);
        break;
    default:
        break;  // 5: accepted, sets nothing up
    }
}

bool ReadTerminalNames(const QString& path, QString names[18])
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // Only the first eight names are written, so entries 8 to 17 keep what the caller had in them.
    for (int i = 0; i < 8; ++i)
        names[i] = in.atEnd() ? QString() : in.readLine();
    return true;
}

void DefaultTerminalNames(const WizardPara& para, int lan, QString names[18])
{
    // Catalogue entry numbers for terminals 0 to 7, turned into text by LanStr at the end. These
    // layouts leave names 8 to 17 untouched.
    static const int standard[8] = {301, 302, 303, 304, 305, 306, 307, 304};
    static const int twoColour[8] = {301, 302, 376, 377, 305, 378, 307, 304};
    static const int turntable[8] = {379, 380, 381, 382, 378, 306, 307, 304};
    const int* entries = nullptr;
    switch (para.system_function) {
    case 0:
    case 3:
        entries = standard;
        break;
    case 1:
        entries = twoColour;
        break;
    case 2:
        entries = turntable;
        break;
    case 4:
        // Inputs 0..8 then outputs 9..17; input 1 is the safety door, output 2 the alarm.
        names[0] = tableName(gInName, 16, para.input_name_order[0], lan);
        names[1] = LanStr(302, lan);
        // The fixed name at input 1 moves the rest up by one: order entry 1 names input 2 and
        // entry 7 names input 8.
        for (int i = 1; i < 8; ++i)
            names[i + 1] = tableName(gInName, 16, para.input_name_order[i], lan);
        names[9] = tableName(gOutName, 14, para.output_name_order[0], lan);
        names[10] = tableName(gOutName, 14, para.output_name_order[1], lan);
        names[11] = LanStr(307, lan);
        // Nine inputs and the fixed output name come before these, hence the offset of 10: entry 2
        // goes to names[12] and entry 7 to names[17], the last one.
        for (int i = 2; i < 8; ++i)
            names[i + 10] = tableName(gOutName, 14, para.output_name_order[i], lan);
        return;
    default:
        return;
    }
    for (int i = 0; i < 8; ++i)
        names[i] = LanStr(entries[i], lan);
}

void RetrainExistingCameras(const WizardPara& para, int dNum)
{
    if (!gStageRetrain)
        return;
    for (int camera = 0; camera < numCamera && camera < 8; ++camera) {
        // dNum can come straight from custom_detect_num, so the limit of 8 keeps the index within
        // the detect_enable entries the set-up fills.
        for (int stage = 0; stage < dNum && stage < 8; ++stage) {
            if (para.detect_enable[stage])
                gStageRetrain(camera, stage);
        }
    }
}
