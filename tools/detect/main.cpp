// detect: judges one stage of one camera on stored images, as the detection cycle
// would, without a camera or a screen.
//
//   detect [--screen WxH] <working-dir> <camera-slot> <stage> <image>...
//
// The working directory is an installation's: PARAM.db with the settings and the
// camera's regions (table cammer<slot>), the templates and ignore masks in
// cammer<slot+1><stage+1>/. Camera slot and stage count from 0. --screen gives the
// panel's screen size the regions were drawn on (default: the image size).
//
// The engine trains every enabled stage as at start-up (and the asked stage even when
// it is switched off), then each image is position-corrected and judged. One line per
// region (function, value, limits, verdict, marks), one line per image with the stage
// verdict and the time taken. Nothing in the working directory is changed.
//
// Exit code: 0 every image OK, 1 at least one NG, 2 the run could not be made.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/modesetup.h"
#include "core/wizardpararows.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/judgingseams.h"
#include "vision/paramroi.h"
#include "vision/regionfunctions.h"
#include "vision/regionrecordseams.h"
#include "vision/regiontable.h"
#include "vision/regionverdict.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Out(const QString& line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

int Fail(const QString& line)
{
    std::fprintf(stderr, "detect: %s\n", line.toLocal8Bit().constData());
    return 2;
}

int Usage()
{
    std::fputs("usage: detect [--screen WxH] <working-dir> <camera-slot 0..7> <stage 0..7> <image>...\n", stderr);
    return 2;
}

bool ParseInt(const QString& text, int lo, int hi, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= lo && *value <= hi;
}

// Why a stored image cannot be a frame of this run; empty when it can.
QString ImageProblem(const QString& path, const cv::Mat& raw)
{
    if (raw.empty())
        return QStringLiteral("%1 is not an image").arg(path);
    if (raw.depth() != CV_8U)
        return QStringLiteral("%1 is a %2-bit image; frames are 8-bit").arg(path).arg(8 * int(raw.elemSize1()));
    if (raw.cols != gImageW || raw.rows != gImageH)
        return QStringLiteral("%1 is %2 x %3; the frames of this run are %4 x %5")
            .arg(path).arg(raw.cols).arg(raw.rows).arg(gImageW).arg(gImageH);
    return QString();
}

// A stored image in the frame format in force: 8-bit grey, or 32-bit B, G, R, A for
// colour processing. Empty with *problem set when it cannot be one.
cv::Mat LoadFrame(const QString& path, QString* problem)
{
    const cv::Mat raw = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    *problem = ImageProblem(path, raw);
    if (!problem->isEmpty())
        return cv::Mat();
    cv::Mat frame;
    const int channels = raw.channels();
    if (gisColor) {
        if (channels == 1)
            cv::cvtColor(raw, frame, cv::COLOR_GRAY2BGRA);
        else if (channels == 3)
            cv::cvtColor(raw, frame, cv::COLOR_BGR2BGRA);
        else
            frame = raw;
    } else {
        if (channels == 1)
            frame = raw;
        else
            cv::cvtColor(raw, frame, channels == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    }
    return frame.isContinuous() ? frame : frame.clone();
}

QString FunctionName(int function)
{
    const RegionFunctionInfo& info = RegionFunctionOf(function);
    if (info.caption < 0)
        return QStringLiteral("function %1").arg(function);
    const QString& text = LanStr(info.caption, 1);  // the tool speaks English
    return text.isEmpty() ? QStringLiteral("function %1").arg(function) : text;
}

QString Limits(const param_roi& r)
{
    if (r.algorithm_premax == -1)
        return QStringLiteral(">= %1").arg(r.algorithm_premin);
    return QStringLiteral("%1..%2").arg(r.algorithm_premin).arg(r.algorithm_premax);
}

// The region lines of one judged image, from the slot's results and the engine's
// records for the plant link (which carry the limits each region was judged against).
void PrintRegions(const CammerSingleton& record, const CameraSlotData& slot, int stage)
{
    std::map<int, param_roi> judged;
    for (const param_roi& r : g_listParamROI)
        judged[r.roi_id] = r;
    const int count = std::clamp(record.roi_count[stage], 0, CammerSingleton::kMaxRoi);
    for (int i = 0; i < count; ++i) {
        const int function = record.algorithm[stage][i];
        QString line = QStringLiteral("  region %1  %2").arg(i, 2).arg(FunctionName(function), -14);
        const auto found = judged.find(i);
        if (!RegionFunctionOf(function).judged) {
            line += QStringLiteral("  not judged");
        } else if (found == judged.end()) {
            line += QStringLiteral("  not judged (inconsistent)  NG");
        } else {
            const param_roi& r = found->second;
            const CameraSlotData::RoiDetail& detail = slot.roi_detail[stage][i];
            line += QStringLiteral("  value %1  limits %2  %3")
                        .arg(r.algorithm_result, 6)
                        .arg(Limits(r), -12)
                        .arg(slot.roi_ok[stage][i] ? QStringLiteral("OK") : QStringLiteral("NG"));
            if (function == kFuncDistMeasure)
                line += QStringLiteral("  edges %1 (trained %2)").arg(detail[1][1]).arg(ReferenceEdgeCount(detail));
            else
                line += QStringLiteral("  marks %1").arg(MarkCount(detail));
        }
        Out(line);
    }
}

struct Options {
    QSize screen;
    QString dir;
    int camera = 0;
    int stage = 0;
    QStringList images;
};

bool ParseArguments(QStringList args, Options* o)
{
    if (args.size() >= 2 && args[0] == QLatin1String("--screen")) {
        const QStringList wh = args[1].split(QLatin1Char('x'));
        int w = 0, h = 0;
        if (wh.size() != 2 || !ParseInt(wh[0], 1, 100000, &w) || !ParseInt(wh[1], 1, 100000, &h))
            return false;
        o->screen = QSize(w, h);
        args = args.mid(2);
    }
    if (args.size() < 4)
        return false;
    if (!ParseInt(args[1], 0, 7, &o->camera) || !ParseInt(args[2], 0, 7, &o->stage))
        return false;
    o->dir = args[0];
    for (const QString& image : args.mid(3))
        o->images << QFileInfo(image).absoluteFilePath();
    return true;
}

// The settings in force and the stages of the system function, read without writing
// anything back. Empty when they were read, else why not.
QString ReadSettings(WizardPara& para)
{
    QSqlDatabase param = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
    param.setDatabaseName(QStringLiteral("PARAM.db"));
    param.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!param.open())
        return QStringLiteral("PARAM.db does not open: %1").arg(param.lastError().text());
    // A file that is not a settings database opens all the same; its rows do not read.
    QSqlQuery probe(param);
    if (!probe.exec(QStringLiteral("select count(*) from sysparam")))
        return QStringLiteral("PARAM.db holds no readable settings: %1").arg(probe.lastError().text());
    ReadParamDbRows(para, param);
    para.ApplyLoadRules();
    ModeStages stages;
    SetupStagesBySystemFunction(para, stages);
    gDNum = stages.dNum;
    gTempNum = para.max_mold_num;
    gisColor = para.enable_color_camera;
    gisGrayHue = para.enable_gray_channel;
    return QString();
}

// The frame size is the first image's.
QString SetFrameGeometry(const QString& firstImage, QSize screen)
{
    const cv::Mat first = cv::imread(QFile::encodeName(firstImage).toStdString(), cv::IMREAD_UNCHANGED);
    if (first.empty())
        return QStringLiteral("%1 is not an image").arg(firstImage);
    if (!screen.isValid())
        screen = QSize(first.cols, first.rows);
    if (!SetImageGeometry(first.cols, first.rows, screen.width(), screen.height(), gisColor != 0))
        return QStringLiteral("%1: %2 x %3 %4 frames do not fit a camera's buffers")
            .arg(firstImage).arg(first.cols).arg(first.rows)
            .arg(gisColor ? QStringLiteral("colour") : QStringLiteral("grey"));
    return QString();
}

// The camera's regions, templates and ignore masks. Empty when the stage can be judged,
// else why not; the templates that could not be used are reported as they are replaced.
QString LoadCamera(const Options& o, CameraSlotData& slot, CammerSingleton& record)
{
    const QSqlDatabase param = QSqlDatabase::database(QStringLiteral("dbIn"));
    const QString table = RegionTable::TableName(o.camera);
    if (!param.tables().contains(table))
        return QStringLiteral("PARAM.db holds no region table %1").arg(table);
    RegionTable::LoadReport report;
    RegionTable::Load(record, param, slot.roi_mask, &report);
    if (report.bad_stages.contains(o.stage))
        return QStringLiteral("stage %1 of camera %2: the stored region count is outside 0..%3")
            .arg(o.stage).arg(o.camera).arg(CammerSingleton::kMaxRoi);
    for (int s : report.bad_stages)
        Out(QStringLiteral("stage %1 of camera %2: the stored region count is outside 0..%3; the stage is empty")
                .arg(s).arg(o.camera).arg(CammerSingleton::kMaxRoi));

    for (const CameraSlotData::TemplateProblem& p : slot.LoadTemplates()) {
        if (p.stage == o.stage)
            Out(QStringLiteral("template %1: %2").arg(p.path, p.reason));
    }
    slot.LoadIgnorePoint();
    return QString();
}

// Correction and judging of each image, one line per region and one per image.
// Returns the number of NG images, or -1 with *problem set when an image cannot be a
// frame.
int JudgeImages(const Options& o, CammerRecong& engine, const CammerSingleton& record, CameraSlotData& slot,
                QString* problem)
{
    QStringList recordLines;
    JudgingSeams::SetCurrentStageHook([stage = o.stage] { return stage; });
    JudgingSeams::SetCycleTriggerHook([] { return 1; });
    JudgingSeams::SetRecordHook([&recordLines](const QString& text) { recordLines << text; });

    int ngImages = 0;
    for (const QString& path : o.images) {
        Out(path);
        const cv::Mat frame = LoadFrame(path, problem);
        if (frame.empty())
            return -1;
        std::memcpy(slot.new_frame.data(), frame.data, slot.new_frame.size());
        g_listParamROI.clear();
        recordLines.clear();

        Clock::time_point start = Clock::now();
        engine.ShapeMatch();
        const double correction = MsSince(start);
        start = Clock::now();
        engine.Run(o.stage);
        const double judging = MsSince(start);

        for (const QString& line : recordLines)
            Out(QStringLiteral("  record: %1").arg(line));
        PrintRegions(record, slot, o.stage);
        if (!slot.camera_ok)
            ++ngImages;
        Out(QStringLiteral("  stage %1: %2  correction %3 ms, judging %4 ms")
                .arg(o.stage)
                .arg(slot.camera_ok ? QStringLiteral("OK") : QStringLiteral("NG"))
                .arg(correction, 0, 'f', 2)
                .arg(judging, 0, 'f', 2));
    }
    return ngImages;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!ParseArguments(app.arguments().mid(1), &o))
        return Usage();
    if (!QDir::setCurrent(o.dir) || !QFile::exists(QStringLiteral("PARAM.db")))
        return Fail(QStringLiteral("%1 holds no PARAM.db").arg(o.dir));
    FillLanStr();

    WizardPara para;
    gpWPara = &para;
    QString problem = ReadSettings(para);
    if (!problem.isEmpty())
        return Fail(problem);
    if (o.stage >= gDNum)
        return Fail(QStringLiteral("stage %1 is not in use: %2 stages in this mode").arg(o.stage).arg(gDNum));
    problem = SetFrameGeometry(o.images.first(), o.screen);
    if (!problem.isEmpty())
        return Fail(problem);

    RegionRecordSeams::SetWarnHook([](const QString& text) { Out(text); });
    CameraSlotData slot(o.camera);
    CammerSingleton record(o.camera);
    problem = LoadCamera(o, slot, record);
    if (!problem.isEmpty())
        return Fail(problem);

    Out(QStringLiteral("camera %1, stage %2: %3 regions, %4 templates, %5 x %6 %7, correction %8")
            .arg(o.camera)
            .arg(o.stage)
            .arg(record.roi_count[o.stage])
            .arg(slot.temp_count[o.stage])
            .arg(gImageW)
            .arg(gImageH)
            .arg(gisColor ? QStringLiteral("colour") : QStringLiteral("grey"))
            .arg(para.enable_correct == -1 || gisColor ? QStringLiteral("off") : QStringLiteral("on")));

    const Clock::time_point start = Clock::now();
    CammerRecong engine(&record, &slot);
    if (!para.detect_enable[o.stage]) {
        Out(QStringLiteral("stage %1 is switched off in the settings; trained for this run").arg(o.stage));
        engine.CreateShape(o.stage);
        engine.VarTrain(o.stage);
    }
    Out(QStringLiteral("trained in %1 ms").arg(MsSince(start), 0, 'f', 1));

    // Judged as in a reported cycle, so that the engine leaves the limits of every
    // region in its records for the plant link.
    para.cnt_net_enable = 1;
    const int ngImages = JudgeImages(o, engine, record, slot, &problem);
    if (ngImages < 0)
        return Fail(problem);
    Out(QStringLiteral("%1 images, %2 NG").arg(o.images.size()).arg(ngImages));
    std::fflush(stdout);
    return ngImages ? 1 : 0;
}
