/*
 * Runs the detect program as a separate process on a synthetic installation and checks its exit
 * code and printed report. The fixture writes settings and regions to PARAM.db, then template
 * images and six frames, and runs the tool once; ParseRun turns the text into one result per
 * image, which the verdict and region tests share. Further tests start the tool again with
 * unusable arguments or on a damaged copy. Exit code 1 means that some image is NG, 2 that
 * something could not be judged.
 */
#include "buildpaths.h"

#include <QtTest>

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/wizardpara.h"
#include "core/wizardpararows.h"
#include "support/mouldscene.h"
#include "support/visionfixture.h"
#include "support/workdir.h"
#include "vision/cammersingleton.h"
#include "vision/regionfunctions.h"

// The detection tool end to end: an installation's working directory with settings,
// regions and templates of a synthetic mould, good frames and frames with a foreign
// object, a missing feature and a shifted ejector pin, judged from the command line.

namespace {

const cv::Size kFrame(640, 480);

// WriteRegions stores p0, p1 and p2 as min_size, sensibility and max_area, and their meaning
// changes with the function. For the vents p2 packs two 16-bit halves, 3 << 16 | 3, which the
// report shows as limits 3..3.
struct Region {
    cv::Rect box;
    int function;
    int p0, p1, p2;
};

// Stage 0 of camera 0. Each fault below lies in exactly one region.
const Region kRegions[] = {
    {{250, 190, 160, 130}, kFuncDefect, 3, 30, 20},        // 0 open parting face
    {{70, 230, 170, 150}, kFuncDefect, 3, 30, 20},         // 1 around the ejector pin
    {{385, 65, 110, 50}, kFuncWhiteNum, 1, 200, 3 << 16 | 3},  // 2 three vents, exactly
    {{450, 250, 150, 150}, kFuncSimilarity, 0, 60, 0},     // 3 cavity area
    {{520, 30, 90, 40}, kFuncDistMeasure, 0, 20, 4},       // 4 slide edge in place
    {{20, 20, 60, 60}, kFuncIgnore, 0, 0, 0},              // 5
    {{20, 400, 120, 60}, kFuncBlackArea, 0, 25, 50},       // 6 nothing that dark
};
// Serves both as the stored region count and as the number of region lines expected in the report,
// so a new table row carries through to both. The report header in regionLines spells out the 7
// and must be edited by hand.
constexpr int kRegionCount = int(sizeof(kRegions) / sizeof(kRegions[0]));

// Centre of the pin in a good mould. Shifted by 8 with radius 11 it reaches x = 169, still inside
// region 1, which ends at x = 239, so no other region sees the fault.
const cv::Point kPin(150, 300);

// The defaults describe a good mould; each faulty frame sets exactly one member.
struct Faults {
    bool foreign = false;
    bool ventMissing = false;
    int pinShift = 0;
};

// The mould as the camera sees it, with the features the regions watch drawn at known
// places on the machined surface.
cv::Mat Mould(const Faults& f)
{
    // The arguments are the same on each call, so templates and frames share one background and
    // differ only in faults and in what Cycle applies.
    cv::Mat m = MouldScene(kFrame, 21);
    // The dark patch reaches 5 pixels beyond region 2 on each side, so frame shifts of up to 3
    // pixels do not bring the brighter or textured surroundings into the vent count.
    m(cv::Rect(380, 60, 120, 60)).setTo(40);
    for (int v = 0; v < 3; ++v) {
        // Dropping the middle vent leaves two bright squares, the value 2 that regionLines looks
        // for.
        if (!(f.ventMissing && v == 1))
            m(cv::Rect(400 + 30 * v, 80, 10, 10)).setTo(250);
    }
    const cv::Point pin = kPin + cv::Point(f.pinShift, 0);
    // The bright disc must be drawn second: it covers the dark one except for a ring about two
    // pixels wide, which outlines the pin.
    cv::circle(m, pin, 11, cv::Scalar(40), cv::FILLED, cv::LINE_AA);
    cv::circle(m, pin, 9, cv::Scalar(215), cv::FILLED, cv::LINE_AA);
    // The second fill overwrites the right part of the first, leaving a vertical step from 120 to
    // 220 at x = 565. That is the edge region 4 measures, and moving it changes the value expected
    // in regionLines.
    m(cv::Rect(500, 10, 140, 90)).setTo(120);
    m(cv::Rect(565, 10, 75, 90)).setTo(220);
    if (f.foreign)
        cv::circle(m, cv::Point(330, 250), 4, cv::Scalar(245), cv::FILLED);
    return m;
}

// Faults are drawn before the shift and gain are applied, so they move and brighten with the mould
// as a real defect would. Callers pass a different seed for each image.
cv::Mat Cycle(const Faults& f, cv::Point2d shift, double gain, unsigned seed)
{
    return SceneVariant(Mould(f), shift, 0, {0, 0}, gain, 0, 2.0, seed);
}

bool WriteSettings(QSqlDatabase db)
{
    WizardPara para;
    ReadParamDbRows(para, db);
    // The load rules run before the assignments below, so they cannot alter the values chosen for
    // this test.
    para.ApplyLoadRules();
    para.system_function = 0;
    para.enable_product_detect = 1;  // stage 0 of the standard mode
    // With this at 0, regionLines expects the report to say "correction on".
    para.enable_correct = 0;
    para.rotate_angle = 0;
    para.location_adge = 20;
    para.max_mold_num = 5;
    para.enable_color_camera = 0;
    para.enable_display_detail = 1;
    para.difference_multiplier = 0;
    para.template_is_ng = 0;
    para.min_spot = 3;
    return SaveParamRows(para, db);
}

bool WriteRegions(QSqlDatabase db)
{
    CammerSingleton record(0);
    record.roi_count[0] = kRegionCount;
    for (int i = 0; i < kRegionCount; ++i) {
        const Region& r = kRegions[i];
        record.algorithm[0][i] = r.function;
        record.min_size[0][i] = r.p0;
        record.sensibility[0][i] = r.p1;
        record.max_area[0][i] = r.p2;
        record.roi_type[0][i] = CammerSingleton::kRect;
        // A QRect built from two corners includes both, hence the - 1. Region 0 starts at x = 250
        // with width 160 and ends at 409; using 410 would make it one pixel wider.
        record.rect_shape[0][i].rect =
            QRect(QPoint(r.box.x, r.box.y), QPoint(r.box.x + r.box.width - 1, r.box.y + r.box.height - 1));
    }
    return record.SaveDatatoFile(db);
}

// The defaults count as unseen and not OK, so an image absent from the report cannot pass as good.
struct ImageResult {
    bool seen = false;
    bool stageOk = false;
    QList<int> ngRegions;
    QStringList lines;
};

// Works line by line: an unindented line ending in .bmp opens an image, and the lines after it
// belong to that image until the next one. Text before the first image is dropped.
QMap<QString, ImageResult> ParseRun(const QString& output)
{
    QMap<QString, ImageResult> results;
    // The verdict has to stand as a word of its own after the region number. "  region 2 ...
    // limits 3..3 NG marks 2" yields 2 and NG, while an ignored region, which prints "not judged",
    // does not match and adds nothing.
    static const QRegularExpression regionLine(QStringLiteral("^  region +(\\d+) .* (OK|NG)( |$)"));
    static const QRegularExpression stageLine(QStringLiteral("^  stage 0: (OK|NG)  correction [0-9.]+ ms, judging [0-9.]+ ms$"));
    ImageResult* current = nullptr;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1String(".bmp")) && !line.startsWith(QLatin1Char(' '))) {
            // Keyed by file name without folder or extension, which is how verdicts looks images
            // up. The pointer is replaced at each insertion, so it is not used across one.
            current = &results[QFileInfo(line).completeBaseName()];
            current->seen = true;
            continue;
        }
        if (!current)
            continue;
        current->lines << line;
        const QRegularExpressionMatch region = regionLine.match(line);
        if (region.hasMatch() && region.captured(2) == QLatin1String("NG"))
            current->ngRegions << region.captured(1).toInt();
        const QRegularExpressionMatch stage = stageLine.match(line);
        if (stage.hasMatch())
            current->stageOk = stage.captured(1) == QLatin1String("OK");
    }
    return results;
}

// Hidden files are included so that leftovers with a leading dot show up too. Sorting is needed
// because QDirIterator promises no order and the lists are compared element by element.
QStringList FilesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Returns the exit code, or -1 if the program did not start, ran longer than 120 seconds or
// crashed. No test expects -1, so these cases fail the comparison. Standard error is dropped when
// the caller passes no errors pointer.
int RunTool(const QStringList& args, QString* output, QString* errors = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(MOULD_TOOLS_DIR "/detect"), args);
    if (!p.waitForFinished(120000))
        return -1;
    *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Runs one statement on the PARAM.db of a working directory.
bool ExecOn(const QString& dir, const QString& statement)
{
    bool ok = false;
    {
        // The inner block destroys the database handle before removeDatabase runs; Qt warns about
        // a connection still in use otherwise. Removing it frees the name "edit" for the next
        // call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(dir + QStringLiteral("/PARAM.db"));
        ok = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    return ok;
}

}  // namespace

// Qt Test runs the slots in declaration order, and this matters here: refusesWhatItCannotJudge
// adds frames/small.bmp to the shared directory, so leavesInstallationUnchanged has to stay before
// it.
class TestDetectTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void regionLines();
    void leavesInstallationUnchanged();
    void refusesWhatItCannotJudge_data();
    void refusesWhatItCannotJudge();
    void damagedInstallation_data();
    void damagedInstallation();

private:
    std::unique_ptr<WorkDir> wd;
    QString output;
    int exitCode = -1;
    QMap<QString, ImageResult> results;
    QStringList filesBefore;
    QByteArray paramBefore;
};

void TestDetectTool::initTestCase()
{
    wd = std::make_unique<WorkDir>();
    QVERIFY(wd->isValid());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(wd->file(QStringLiteral("PARAM.db")));
        QVERIFY(db.open());
        QVERIFY(WriteSettings(db));
        QVERIFY(WriteRegions(db));
        db.close();
    }
    // The connection is gone before the bytes of PARAM.db are recorded and the tool opens the
    // file.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

    // Templates from four good cycles: sub-pixel jitter, lighting drift, sensor noise.
    cv::RNG rng(4);
    for (int t = 0; t < 4; ++t) {
        // Gain runs from 0.98 to 1.01 over the four templates, with seeds 10 to 13; the frames use
        // seeds from 100 on. The fixed generator seed repeats the same shifts on each run.
        const cv::Mat good = Cycle({}, {rng.uniform(-0.5, 0.5), rng.uniform(-0.5, 0.5)}, 0.98 + 0.01 * t, 10 + t);
        QVERIFY(WriteImageFile(wd->file(QStringLiteral("cammer11/template%1.bmp").arg(t)), good));
    }

    struct Frame {
        const char* name;
        Faults faults;
        cv::Point2d shift;
        double gain;
    };
    // Good frames are shifted and change brightness as well, so movement or lighting alone must
    // not lead to NG. The three faulty ones account for "6 images, 3 NG" in the report.
    const Frame frames[] = {
        {"good_in_place", {}, {0, 0}, 1.0},
        {"good_shifted", {}, {3, -2}, 1.03},
        {"good_shifted_back", {}, {-2, 1}, 0.97},
        {"foreign_object", {true, false, 0}, {2, 1}, 1.0},
        {"vent_missing", {false, true, 0}, {1, -1}, 1.0},
        {"pin_shifted", {false, false, 8}, {-1, 2}, 1.0},
    };
    // Working directory, camera and stage come first, then the images to judge.
    QStringList args{wd->path(), QStringLiteral("0"), QStringLiteral("0")};
    unsigned seed = 100;
    for (const Frame& f : frames) {
        const QString path = wd->file(QStringLiteral("frames/%1.bmp").arg(QLatin1String(f.name)));
        QVERIFY(WriteImageFile(path, Cycle(f.faults, f.shift, f.gain, seed++)));
        args << path;
    }
    // The baseline is taken after the last frame is written and before the tool starts, so a
    // difference found later stems from the run.
    filesBefore = FilesUnder(wd->path());
    {
        QFile param(wd->file(QStringLiteral("PARAM.db")));
        QVERIFY(param.open(QIODevice::ReadOnly));
        paramBefore = param.readAll();
    }
    // The code is only stored here; verdicts compares it and prints the report if an image is
    // absent from it.
    exitCode = RunTool(args, &output);
    results = ParseRun(output);
}

void TestDetectTool::verdicts_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("stageOk");
    QTest::addColumn<QList<int>>("ngRegions");

    QTest::newRow("good, in place") << "good_in_place" << true << QList<int>{};
    QTest::newRow("good, shifted") << "good_shifted" << true << QList<int>{};
    QTest::newRow("good, shifted back") << "good_shifted_back" << true << QList<int>{};
    QTest::newRow("foreign object") << "foreign_object" << false << QList<int>{0};
    QTest::newRow("vent missing") << "vent_missing" << false << QList<int>{2};
    QTest::newRow("ejector pin shifted") << "pin_shifted" << false << QList<int>{1};
}

void TestDetectTool::verdicts()
{
    QFETCH(QString, image);
    QFETCH(bool, stageOk);
    QFETCH(QList<int>, ngRegions);
    QCOMPARE(exitCode, 1);  // some images are NG
    const ImageResult r = results.value(image);
    QVERIFY2(r.seen, qPrintable(output));
    // The region lists must match exactly, so a fault that also trips a neighbouring region fails,
    // as does a good frame with any NG region.
    QVERIFY2(r.stageOk == stageOk && r.ngRegions == ngRegions, qPrintable(r.lines.join(QLatin1Char('\n'))));
}

void TestDetectTool::regionLines()
{
    const ImageResult r = results.value(QStringLiteral("vent_missing"));
    QStringList regionLines;
    for (const QString& line : r.lines) {
        // Collapsing the whitespace keeps the checks independent of column padding.
        if (line.startsWith(QLatin1String("  region")))
            regionLines << line.simplified();
    }
    // Ends the test on a short report before the fixed indexes below are used. The ignored region
    // has a line too.
    QCOMPARE(regionLines.size(), kRegionCount);
    QVERIFY2(regionLines[2].startsWith(QLatin1String("region 2 white num value 2 limits 3..3 NG marks 2")),
             qPrintable(regionLines[2]));
    QVERIFY2(regionLines[3].contains(QRegularExpression(QStringLiteral("^region 3 Similarity value \\d+ limits >= 60 OK"))),
             qPrintable(regionLines[3]));
    // The frame was generated with a shift of one pixel in x, yet the edge has to be reported
    // where the mould has it, at 565 or one less.
    QVERIFY2(regionLines[4].contains(QRegularExpression(
                 QStringLiteral("^region 4 Dist-Measure value 56[45] limits 0..4 OK edges 1 \\(trained 1\\)$"))),
             qPrintable(regionLines[4]));
    QCOMPARE(regionLines[5], QStringLiteral("region 5 Ignore Area not judged"));
    QVERIFY2(regionLines[6].startsWith(QLatin1String("region 6 black area value 0 limits 0..50 OK marks 0")),
             qPrintable(regionLines[6]));
    QVERIFY(output.contains(QLatin1String("camera 0, stage 0: 7 regions, 4 templates, 640 x 480 grey, correction on")));
    QVERIFY(output.contains(QLatin1String("6 images, 3 NG")));
    QVERIFY(!output.contains(QLatin1String("switched off")));
}

void TestDetectTool::leavesInstallationUnchanged()
{
    QCOMPARE(FilesUnder(wd->path()), filesBefore);
    QFile param(wd->file(QStringLiteral("PARAM.db")));
    QVERIFY(param.open(QIODevice::ReadOnly));
    // Comparing the whole content also catches a rewrite that leaves the file list as it was.
    QVERIFY(param.readAll() == paramBefore);
}

void TestDetectTool::refusesWhatItCannotJudge_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("no installation") << "no PARAM.db";
    QTest::newRow("image of another size") << "size";
    QTest::newRow("stage not in use") << "stage";
    QTest::newRow("no image") << "usage";
}

void TestDetectTool::refusesWhatItCannotJudge()
{
    QFETCH(QString, case_);
    const QString good = wd->file(QStringLiteral("frames/good_in_place.bmp"));
    const QString small = wd->file(QStringLiteral("frames/small.bmp"));
    QVERIFY(WriteImageFile(small, cv::Mat(100, 100, CV_8UC1, cv::Scalar(0))));
    QStringList args;
    // The frames folder exists but holds only images, so the missing database is the one thing
    // wrong.
    if (case_ == QLatin1String("no PARAM.db"))
        args = {wd->file(QStringLiteral("frames")), QStringLiteral("0"), QStringLiteral("0"), good};
    else if (case_ == QLatin1String("size"))
        args = {wd->path(), QStringLiteral("0"), QStringLiteral("0"), good, small};
    else if (case_ == QLatin1String("stage"))
        args = {wd->path(), QStringLiteral("0"), QStringLiteral("5"), good};
    else
        args = {wd->path(), QStringLiteral("0"), QStringLiteral("0")};
    QString out;
    QCOMPARE(RunTool(args, &out), 2);
}

void TestDetectTool::damagedInstallation_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    // Never "0 regions ... OK": what cannot be judged is an error, with the reason.
    QTest::newRow("settings file not a database") << "garbage settings" << 2 << "PARAM.db holds no readable settings";
    QTest::newRow("no region table") << "no table" << 2 << "PARAM.db holds no region table cammer0";
    QTest::newRow("region count out of range") << "count 60" << 2
                                                << "stage 0 of camera 0: the stored region count is outside 0..50";
    QTest::newRow("16-bit frame") << "16-bit frame" << 2 << "is a 16-bit image; frames are 8-bit";
    // A template that does not fit is named when something stands in for it.
    QTest::newRow("template 0 of another size") << "template 0 small" << 1 << "";
}

void TestDetectTool::damagedInstallation()
{
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    // Each row damages its own copy, so the damage does not carry over to the next row.
    QVERIFY(CopyTree(wd->path(), copy.path()));
    const QString dir = copy.path();
    // This frame is NG in an intact installation. The template row therefore expects 1: the
    // foreign object must still be found with the centre mask standing in.
    QString frame = dir + QStringLiteral("/frames/foreign_object.bmp");
    if (damage == QLatin1String("garbage settings")) {
        QFile param(dir + QStringLiteral("/PARAM.db"));
        QVERIFY(param.open(QIODevice::WriteOnly | QIODevice::Truncate));
        param.write(QByteArray(4096, 'x'));
    } else if (damage == QLatin1String("no table")) {
        QVERIFY(ExecOn(dir, QStringLiteral("drop table cammer0")));
    } else if (damage == QLatin1String("count 60")) {
        // The first number of this row is the region count of stage 0, and 60 lies outside 0..50.
        QVERIFY(ExecOn(dir, QStringLiteral("update cammer0 set value = '60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0' "
                                           "where name = 'detect0'")));
    } else if (damage == QLatin1String("16-bit frame")) {
        frame = dir + QStringLiteral("/frames/deep.png");
        // The frame has the right size, so only its depth can be the reason for refusal.
        QVERIFY(cv::imwrite(QFile::encodeName(frame).toStdString(), cv::Mat(kFrame, CV_16UC1, cv::Scalar(30000))));
    } else {
        QVERIFY(WriteImageFile(dir + QStringLiteral("/cammer11/template0.bmp"), cv::Mat(100, 100, CV_8UC1, cv::Scalar(9))));
        says = QStringLiteral("template ./cammer11/template0.bmp: 100 x 100, 8-bit; this camera's templates are "
                              "640 x 480, 8-bit: the centre mask stands in for it");
    }
    QString out, err;
    QCOMPARE(RunTool({dir, QStringLiteral("0"), QStringLiteral("0"), frame}, &out, &err), exitCode);
    // Both streams are searched, so the test does not depend on which one carries the message.
    QVERIFY2((out + err).contains(says), qPrintable(out + err));
}

QTEST_GUILESS_MAIN(TestDetectTool)
#include "test_detecttool.moc"
