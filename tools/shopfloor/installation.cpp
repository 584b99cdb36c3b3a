/*
 * Lays out a synthetic installation on disk and puts detection settings into its database.
 * WriteSet goes first: it replaces dir's PARAM.db with the laid-out copy, then writes the
 * templates and the frames, listing each frame in truth once its file is written. WriteSetting
 * then edits that database in place, so it can be repeated with other settings over the same
 * images.
 */
#include "installation.h"

#include "buildpaths.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include "core/wizardpara.h"
#include "core/wizardpararows.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/regionfunctions.h"

namespace ShopFloor {

namespace {

bool WriteGrey(const QString& path, const cv::Mat& image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // WriteBmp gets a bare pointer and the sizes, no row stride, so the rows must lie back to
    // back. A view into a larger image has gaps between its rows; clone() packs them.
    const cv::Mat packed = image.isContinuous() ? image : image.clone();
    return WriteBmp(path, packed.data, packed.cols, packed.rows, 8);
}

}  // namespace

bool WriteSetting(const QString& dir, const Setting& s, QString* error)
{
    const QString connection = QStringLiteral("shopfloor");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dir + QStringLiteral("/PARAM.db"));
        if (db.open()) {
            WizardPara para;
            // Start from the stored rows, so that parameters not assigned below are not reset to
            // WizardPara's defaults.
            ReadParamDbRows(para, db);
            para.ApplyLoadRules();
            para.system_function = 0;
            para.enable_product_detect = 1;
            para.enable_correct = 0;
            para.rotate_angle = s.turn;
            para.location_adge = s.search;
            para.max_mold_num = kTemplates;
            para.enable_color_camera = 0;
            para.enable_display_detail = 1;
            para.difference_multiplier = 0;
            para.template_is_ng = 0;
            CammerSingleton record(0);
            record.roi_count[0] = kCavities;
            for (int c = 0; c < kCavities; ++c) {
                const cv::Rect box = CavityRegion(c);
                record.algorithm[0][c] = kFuncDefect;
                record.min_size[0][c] = s.filter;
                record.sensibility[0][c] = s.sensitivity;
                record.max_area[0][c] = s.area;
                record.roi_type[0][c] = CammerSingleton::kRect;
                record.rect_shape[0][c].rect = QRect(box.x, box.y, box.width, box.height);
            }
            // The regions are saved only if the parameters were. Either failure leaves ok false,
            // as does a database that won't open.
            ok = SaveParamRows(para, db) && record.SaveDatatoFile(db);
        }
        if (!ok && error)
            *error = QStringLiteral("%1/PARAM.db cannot be written").arg(dir);
        db.close();
    }
    // Qt wants no QSqlDatabase object left on a connection when it is removed, hence the inner
    // scope around db. Removing it frees the name for the next call.
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool WriteSet(const QString& dir, unsigned seed, int goodCount, int perClass, std::vector<Truth>* truth,
              QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("%1 cannot be made").arg(dir);
        return false;
    }
    // QFile::copy refuses to overwrite, so a PARAM.db from an earlier run has to go first.
    QFile::remove(dir + QStringLiteral("/PARAM.db"));
    if (!QFile::copy(QStringLiteral(MOULD_LAYOUT_DIR "/PARAM.db"), dir + QStringLiteral("/PARAM.db"))) {
        *error = QStringLiteral("no laid-out PARAM.db in " MOULD_LAYOUT_DIR);
        return false;
    }
    // The copy takes over the source's permissions; a read-only layout would otherwise keep
    // WriteSetting from saving.
    QFile(dir + QStringLiteral("/PARAM.db")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (int t = 0; t < kTemplates; ++t) {
        const QString path = dir + QStringLiteral("/") + CameraSlotData::TemplatePath(0, 0, t).mid(2);
        if (!WriteGrey(path, Template(seed, t))) {
            *error = QStringLiteral("%1 cannot be written").arg(path);
            return false;
        }
    }
    truth->clear();
    const int total = goodCount + kDefectClasses * perClass;
    for (int i = 0; i < total; ++i) {
        const Frame f = MakeFrame(seed, i, goodCount, perClass);
        Truth t;
        // Four digits at least: frame 7 becomes frames/0007.bmp.
        t.path = dir + QStringLiteral("/frames/%1.bmp").arg(i, 4, 10, QLatin1Char('0'));
        t.defect = f.defect;
        t.cavity = f.cavity;
        if (!WriteGrey(t.path, f.image)) {
            *error = QStringLiteral("%1 cannot be written").arg(t.path);
            return false;
        }
        truth->push_back(t);
    }
    return true;
}

}  // namespace ShopFloor
