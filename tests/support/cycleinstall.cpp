/*
 * Prepares an installation folder so that the program can run cycles on a grid mould. Cameras
 * supplies the simulated cameras with the mould's images, Write stores its regions and template
 * pictures for each camera, and WriteSettings stores the machine settings that Settings fills in.
 * Both database writers go through OnParamDb, which opens PARAM.db for one piece of work and
 * closes it again. Failures come back as false.
 */
#include "support/cycleinstall.h"

#include <cmath>
#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

#include "core/wizardpara.h"
#include "core/wizardpararows.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"

namespace CycleInstall {

namespace {

// Runs work on dir's PARAM.db; false when it does not open or work fails.
bool OnParamDb(const QString& dir, const std::function<bool(QSqlDatabase&)>& work)
{
    const QString name = QStringLiteral("cycleinstall");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(dir).filePath(QStringLiteral("PARAM.db")));
        // work runs only when the database opened, so it can count on an open connection.
        ok = db.open() && work(db);
        db.close();
    }
    // Removed after the block, when the local handle is gone; the fixed name is then free for the
    // next call. Calls must therefore not be nested.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace

std::vector<SimCameras::Camera> Cameras(const GridMould& mould, int count)
{
    std::vector<SimCameras::Camera> cameras;
    // Serials count from 1 and are padded to three digits: a count of 2 gives CYC001 and CYC002.
    // Each camera gets the clean image first, then the defect one.
    for (int c = 0; c < count; ++c)
        cameras.push_back({7, QStringLiteral("CYC%1").arg(c + 1, 3, 10, QChar('0')), {mould.clean, mould.defect}, true});
    return cameras;
}

bool Write(const QString& dir, const GridMould& mould, int cameras, QSize screen)
{
    const cv::Size image = mould.clean.size();
    // Regions are given in image pixels but stored in screen units, so each axis has its own
    // factor: an image 1280 wide on a screen 640 wide gives 0.5.
    const double sx = double(screen.width()) / image.width;
    const double sy = double(screen.height()) / image.height;
    const bool regions = OnParamDb(dir, [&](QSqlDatabase& db) {
        bool ok = true;
        for (int c = 0; c < cameras; ++c) {
            CammerSingleton record(c);
            const int s = kMouldStage;
            // The count must match the entries filled below, which use the region's index in the
            // mould.
            record.roi_count[s] = int(mould.regions.size());
            for (size_t i = 0; i < mould.regions.size(); ++i) {
                const GridRegion& r = mould.regions[i];
                record.algorithm[s][i] = r.function;
                record.min_size[s][i] = r.p0;
                record.sensibility[s][i] = r.p1;
                record.max_area[s][i] = r.p2;
                record.roi_type[s][i] = CammerSingleton::kRect;
                // Screen units, rounded inwards so that the box stays on the region's pixels.
                const QPoint from(int(std::ceil(r.box.x * sx)), int(std::ceil(r.box.y * sy)));
                // The last pixel is x + width - 1, because a QRect made from two points includes
                // both corners. At factor 0.5, x 101 and width 50 cover pixels 101 to 150 and
                // become 51 to 75; rounding 50.5 down would have started at pixel 100, outside the
                // region.
                const QPoint to(int(std::floor((r.box.x + r.box.width - 1) * sx)),
                                int(std::floor((r.box.y + r.box.height - 1) * sy)));
                record.rect_shape[s][i].rect = QRect(from, to);
            }
            // The save stands before ok, so one camera's failure does not stop the others from
            // being written.
            ok = record.SaveDatatoFile(db) && ok;
        }
        return ok;
    });
    bool templates = true;
    for (int c = 0; c < cameras; ++c) {
        for (size_t t = 0; t < mould.templates.size(); ++t) {
            const QString path = QDir(dir).filePath(CameraSlotData::TemplatePath(c, kMouldStage, int(t)));
            // WriteBmp is given a bare pointer and a size, with no row stride, so the rows must
            // follow one another without gaps. A clone of a non-continuous picture has that
            // layout.
            const cv::Mat grey = mould.templates[t].isContinuous() ? mould.templates[t] : mould.templates[t].clone();
            // The picture is written only if its folder exists or could be made. An earlier
            // failure is kept in templates but does not skip later pictures.
            templates = QDir().mkpath(QFileInfo(path).path()) &&
                        WriteBmp(path, grey.data, grey.cols, grey.rows, 8) && templates;
        }
    }
    return regions && templates;
}

void Settings(WizardPara& p, int mouldDelay)
{
    p.system_function = 0;
    p.enable_product_detect = 0;
    p.semi_auto = 0;
    // Detection stays on for the mould stage alone.
    for (int k = 0; k < 8; ++k)
        p.detect_enable[k] = k == kMouldStage ? 1 : 0;
    for (int k = 0; k < 9; ++k) {
        p.trigInDelay[k] = 0;
        p.input_initial_state[k] = 0;
        p.output_initial_state[k] = 0;
    }
    // Must follow the loop, which sets every delay to 0, this one included.
    p.trigInDelay[kMouldStage] = mouldDelay;
    p.enable_correct = 0;
    p.location_adge = 50;
    p.rotate_angle = 0;
    p.front_auto_check_time = 0;
    p.enable_template_update = 0;
    p.input_timeout_len = 0;
    p.ng_max_num = 100;
    p.ok_record_max_num = 100;
    p.enable_statistics = 1;
    p.enable_detect_cycle = 1;
}

bool WriteSettings(const QString& dir, int mouldDelay)
{
    return OnParamDb(dir, [mouldDelay](QSqlDatabase& db) {
        WizardPara para;
        // The stored rows are read first, so settings not touched here keep their values. Settings
        // comes after the load rules, so that its values are the ones saved.
        ReadParamDbRows(para, db);
        para.ApplyLoadRules();
        Settings(para, mouldDelay);
        return SaveParamRows(para, db);
    });
}

}  // namespace CycleInstall
