/*
 * Checks the pixel buffers of a camera slot and the BMP files they are loaded from. Each slot test
 * first sets frame size, colour, stage count and template count through VisionGlobals, because
 * CameraSlotData sizes itself from them, then writes files into a temporary working directory,
 * loads them and compares bytes with generated patterns. Much of it concerns lazy memory: a buffer
 * stays empty until a file fills it or an accessor asks for it, so the tests look at the raw
 * vectors before calling the accessors. The last test covers the frame geometry itself.
 */
#include <QtTest>

#include <QFile>

#include "support/visionfixture.h"
#include "support/workdir.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"
#include "core/cycleglobals.h"

namespace {

// A grey image whose every pixel differs from its neighbours, so a misplaced row shows.
cv::Mat Pattern(int width, int height, int seed, int channels = 1)
{
    cv::Mat image(height, width, CV_8UC(channels));
    for (int y = 0; y < height; ++y) {
        // x counts bytes, not pixels, so the four channels of a colour pixel differ too.
        // Neighbouring bytes are 7 apart along a row and 13 down a column, modulo 256; the seed
        // shifts the whole picture, which lets templates written with different seeds be told
        // apart.
        for (int x = 0; x < width * channels; ++x)
            image.at<uchar>(y, x) = static_cast<uchar>((x * 7 + y * 13 + seed) & 0xFF);
    }
    if (channels == 4) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.at<cv::Vec4b>(y, x)[3] = 255;  // the files keep no alpha
        }
    }
    return image;
}

bool SameBytes(const std::vector<unsigned char>& buffer, const cv::Mat& image)
{
    // The byte comparison needs an image without gaps between its rows, as a freshly allocated
    // matrix is. The size is checked first so that memcmp cannot read past a shorter buffer.
    const size_t bytes = image.total() * image.elemSize();
    return buffer.size() == bytes && std::memcmp(buffer.data(), image.data, bytes) == 0;
}

// Expected centre mask of a grey frame: white for W/4 <= x <= 3(W/4), H/4 <= y <= 3(H/4).
cv::Mat CentreMask(int w, int h)
{
    cv::Mat mask(h, w, CV_8UC1, cv::Scalar(0));
    // Both limits belong to the mask, hence the + 1. For 40 x 30, the integer quarters are 10 and
    // 7, so the rectangle is 21 x 15 and covers x 10 to 30 and y 7 to 21.
    mask(cv::Rect(w / 4, h / 4, 3 * (w / 4) - w / 4 + 1, 3 * (h / 4) - h / 4 + 1)).setTo(255);
    return mask;
}

}  // namespace

class TestCameraSlotData : public QObject {
    Q_OBJECT
private slots:
    void bmpRoundTrip_data();
    void bmpRoundTrip();
    void buffersPerStage();
    void templates_data();
    void templates();
    void centreMaskFullSize();
    void colourTemplates();
    void ignoreMasks();
    void frameGeometry_data();
    void frameGeometry();
};

void TestCameraSlotData::bmpRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("channels");
    QTest::newRow("grey, width a multiple of 4") << 64 << 1;
    // BMP rows are padded to a multiple of 4 bytes: 63 grey bytes become 64, and 31 colour pixels
    // of 3 bytes become 96 instead of 93. A reader or writer that forgot the padding would shift
    // each following row.
    QTest::newRow("grey, padded rows") << 63 << 1;
    QTest::newRow("colour, padded rows") << 31 << 4;
}

void TestCameraSlotData::bmpRoundTrip()
{
    QFETCH(int, width);
    QFETCH(int, channels);
    WorkDir dir(false);
    QVERIFY(dir.isValid());
    const cv::Mat image = Pattern(width, 21, 5, channels);
    QVERIFY(WriteImageFile("./a/image.bmp", image));

    // Grey files stay indexed with one byte per pixel.
    QFile file("./a/image.bmp");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    QCOMPARE(header.left(2), QByteArray("BM"));
    // A BMP header keeps the bits per pixel as a little-endian 16-bit number at offset 28, so 30
    // bytes are enough to read. The casts to uchar stop a high byte value from being
    // sign-extended.
    const int bitCount = uchar(header[28]) | (uchar(header[29]) << 8);
    QCOMPARE(bitCount, channels == 1 ? 8 : 24);

    BmpPixels pixels;
    QVERIFY(ReadBmp("./a/image.bmp", &pixels));
    QCOMPARE(pixels.width, width);
    QCOMPARE(pixels.height, 21);
    // Colour comes back as 32 bits per pixel although the file stores 24; the reader supplies the
    // alpha, which has to be 255 to match the pattern.
    QCOMPARE(pixels.depth, 8 * channels);
    QVERIFY(SameBytes(pixels.bytes, image));

    QVERIFY(!ReadBmp("./a/missing.bmp", &pixels));
    // The writer refuses an empty width, and also 24 as the depth of the source pixels, even
    // though that is the depth colour has in the file.
    QVERIFY(!WriteBmp("./a/bad.bmp", image.data, 0, 21, 8));
    QVERIFY(!WriteBmp("./a/bad.bmp", image.data, width, 21, 24));
}

void TestCameraSlotData::buffersPerStage()
{
    VisionGlobals globals(40, 30, false, 3, 5);
    CameraSlotData slot(2);
    QCOMPARE(slot.camera_slot, 2);
    QCOMPARE(slot.new_frame.size(), size_t(1200));
    QCOMPARE(slot.detect_frame.size(), size_t(1200));
    QCOMPARE(slot.defect_mask.size(), size_t(1200));
    QVERIFY(slot.gray_buffer.empty());
    QCOMPARE(int(slot.roi_detail.size()), CameraSlotData::kStages);
    // The per-stage arrays have kStages entries whatever is configured; those from stage 3 on stay
    // empty because only three stages are built.
    for (int s = 0; s < CameraSlotData::kStages; ++s) {
        const bool built = s < 3;
        QCOMPARE(slot.HasStage(s), built);
        QCOMPARE(slot.temp_image[s].size(), size_t(built ? 5 : 0));
        QCOMPARE(slot.temp_valid[s].size(), size_t(built ? 5 : 0));
        QVERIFY(slot.ignore_mask[s].empty());  // made when a mask is loaded or drawn
        // IgnoreMask() allocates the mask when asked, so the emptiness check above has to come
        // first. For a stage that is not built it returns null instead.
        QCOMPARE(slot.IgnoreMask(s) ? slot.IgnoreMask(s)->size() : 0, size_t(built ? 1200 : 0));
    }
    QVERIFY(!slot.HasStage(-1));
    // The two digits in the folder name are slot and stage, each counted from 1: slot 2, stage 0
    // gives 31, and slot 0, stage 7 gives 18.
    QCOMPARE(CameraSlotData::TemplatePath(2, 0, 7), QStringLiteral("./cammer31/template7.bmp"));
    QCOMPARE(CameraSlotData::IgnoreMaskPath(0, 7), QStringLiteral("./cammer18/ignorepoint.bmp"));

    VisionGlobals colour(40, 30, true, 1, 3);
    CameraSlotData colourSlot(0);
    // Colour frames take 4 bytes per pixel, 1200 * 4 = 4800, and only they need the separate grey
    // buffer of one byte per pixel.
    QCOMPARE(colourSlot.new_frame.size(), size_t(4800));
    QCOMPARE(colourSlot.gray_buffer.size(), size_t(1200));
    // Template buffers take memory once a template is there: with no files, none until
    // template 0 is read (the centre mask then); a written template gets its buffer then.
    WorkDir dir(false);
    colourSlot.LoadTemplates();
    for (const std::vector<unsigned char>& buffer : colourSlot.temp_image[0])
        QVERIFY(buffer.empty());
    // A template that is merely missing yields a pointer to an empty vector; an index or stage out
    // of range yields null, as checked further down. Callers have to tell the two apart.
    QVERIFY(colourSlot.Template(0, 1)->empty());  // reading a missing template takes none
    QCOMPARE(colourSlot.Template(0, 0), &colourSlot.temp_image[0][0]);
    QCOMPARE(colourSlot.temp_image[0][0].size(), size_t(4800));
    QVERIFY(colourSlot.temp_image[0][1].empty() && colourSlot.temp_image[0][2].empty());
    QCOMPARE(colourSlot.TemplateBuffer(0, 2)->size(), size_t(4800));
    QCOMPARE(colourSlot.TemplateBuffer(0, 2), &colourSlot.temp_image[0][2]);
    QVERIFY(!colourSlot.TemplateBuffer(0, 3) && !colourSlot.TemplateBuffer(1, 0) && !colourSlot.TemplateBuffer(-1, 0));
    QVERIFY(colourSlot.temp_image[0][1].empty() && !colourSlot.Template(0, 3) && !colourSlot.Template(1, 0));

    // A template 0 written before it was ever read is not drawn over by the centre mask.
    colourSlot.LoadTemplates();
    // After the reload template 0 again waits for its centre mask. Handing out the buffer for
    // writing has to cancel that, or the read below would replace the 7s.
    std::vector<unsigned char>* written = colourSlot.TemplateBuffer(0, 0);
    std::fill(written->begin(), written->end(), 7);
    const std::vector<unsigned char>* read = colourSlot.Template(0, 0);
    QCOMPARE(std::count(read->begin(), read->end(), 7), 4800);
}

// Template files of camera slot 1, stage 2 ("./cammer22/"), four slots, grey frames of 40 x 30.
void TestCameraSlotData::templates_data()
{
    QTest::addColumn<QList<int>>("written");       // slots with a good file
    QTest::addColumn<QList<int>>("wrongSize");     // slots with a file one pixel too wide
    QTest::addColumn<QList<int>>("colourFile");    // slots with a 32-bit file
    QTest::addColumn<QList<int>>("valid");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("centreMask");
    QTest::addColumn<QList<int>>("reported");      // slots reported as not used

    // Template 0 counts as valid even without a file, since the centre mask takes its place; the
    // count is therefore 1, not 0. Its absence is still reported.
    QTest::newRow("no files") << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{1, 0, 0, 0} << 1 << true
                              << QList<int>{0};
    // Template 1 is absent here and not reported: beyond template 0, a gap is normal, and only a
    // file that exists but does not fit is a problem.
    QTest::newRow("0, 2 and 3") << QList<int>{0, 2, 3} << QList<int>{} << QList<int>{} << QList<int>{1, 0, 1, 1} << 3
                                << false << QList<int>{};
    QTest::newRow("template 0 missing") << QList<int>{1} << QList<int>{} << QList<int>{} << QList<int>{1, 1, 0, 0}
                                        << 2 << true << QList<int>{0};
    QTest::newRow("wrong size counts as missing") << QList<int>{1} << QList<int>{0, 2} << QList<int>{}
                                                  << QList<int>{1, 1, 0, 0} << 2 << true << QList<int>{0, 2};
    QTest::newRow("colour file with grey frames") << QList<int>{0} << QList<int>{} << QList<int>{3}
                                                  << QList<int>{1, 0, 0, 0} << 1 << false << QList<int>{3};
}

void TestCameraSlotData::templates()
{
    QFETCH(QList<int>, written);
    QFETCH(QList<int>, wrongSize);
    QFETCH(QList<int>, colourFile);
    QFETCH(QList<int>, valid);
    QFETCH(int, count);
    QFETCH(bool, centreMask);
    QFETCH(QList<int>, reported);

    WorkDir dir(false);
    QVERIFY(dir.isValid());
    VisionGlobals globals(40, 30, false, 2, 4);
    for (int t : written)
        QVERIFY(WriteImageFile(CameraSlotData::TemplatePath(1, 1, t), Pattern(40, 30, t)));
    for (int t : wrongSize)
        QVERIFY(WriteImageFile(CameraSlotData::TemplatePath(1, 1, t), Pattern(41, 30, t)));
    for (int t : colourFile)
        QVERIFY(WriteImageFile(CameraSlotData::TemplatePath(1, 1, t), Pattern(40, 30, t, 4)));

    CameraSlotData slot(1);
    // A selection and bytes left from earlier use: loading must set the index back to 0 and, where
    // file 3 is absent or unusable, release the old buffer.
    slot.temp_index = 3;
    slot.temp_image[1][3].assign(1200, 9);  // stale bytes of an earlier load
    const std::vector<CameraSlotData::TemplateProblem> problems = slot.LoadTemplates();
    QList<int> stage1;
    for (const CameraSlotData::TemplateProblem& p : problems) {
        // Stage 0 has no files and brings a report of its own, so only the stage under test is
        // collected.
        if (p.stage == 1) {
            stage1 << p.index;
            QCOMPARE(p.path, CameraSlotData::TemplatePath(1, 1, p.index));
            // What is wrong, and what stands in for it.
            if (wrongSize.contains(p.index))
                QVERIFY2(p.reason.startsWith(QLatin1String("41 x 30, 8-bit; this camera's templates are 40 x 30, 8-bit")),
                         qPrintable(p.reason));
            if (colourFile.contains(p.index))
                QVERIFY2(p.reason.startsWith(QLatin1String("40 x 30, 32-bit")), qPrintable(p.reason));
            QCOMPARE(p.reason.endsWith(QLatin1String("the centre mask stands in for it")), p.index == 0);
        }
    }
    QCOMPARE(stage1, reported);
    QCOMPARE(slot.temp_index, 0);
    QCOMPARE(QList<int>(slot.temp_valid[1].begin(), slot.temp_valid[1].end()), valid);
    QCOMPARE(slot.temp_count[1], count);
    for (int t = 0; t < 4; ++t) {
        // For template 0 without a usable file, this call is what draws the centre mask.
        const std::vector<unsigned char>& buffer = *slot.Template(1, t);
        if (t == 0 && centreMask)
            QVERIFY(SameBytes(buffer, CentreMask(40, 30)));
        else if (valid[t])
            QVERIFY2(SameBytes(buffer, Pattern(40, 30, t)), qPrintable(QString::number(t)));
        else
            QVERIFY2(buffer.empty(), qPrintable(QString::number(t)));  // no memory for what is not there
    }
    // Stage 0 has no files at all: the centre mask only, drawn when it is read.
    QCOMPARE(slot.temp_count[0], 1);
    // Looks at the vector directly and before Template(), which would fill it.
    QVERIFY(slot.temp_image[0][0].empty());
    QVERIFY(SameBytes(*slot.Template(0, 0), CentreMask(40, 30)));
}

void TestCameraSlotData::centreMaskFullSize()
{
    WorkDir dir(false);
    VisionGlobals globals(1280, 1024, false, 1, 1);
    CameraSlotData slot(0);
    slot.LoadTemplates();
    // The matrix is only a view of the slot's buffer, so the slot has to outlive it.
    const cv::Mat mask(1024, 1280, CV_8UC1, slot.Template(0, 0)->data());
    // The quarters are 320 and 256, giving 641 x 513 white pixels. The points below, written row
    // first, test the inclusive corners and the pixels just beyond them.
    QCOMPARE(cv::countNonZero(mask), (960 - 320 + 1) * (768 - 256 + 1));
    QCOMPARE(int(mask.at<uchar>(256, 320)), 255);
    QCOMPARE(int(mask.at<uchar>(768, 960)), 255);
    QCOMPARE(int(mask.at<uchar>(255, 320)), 0);
    QCOMPARE(int(mask.at<uchar>(768, 961)), 0);
}

void TestCameraSlotData::colourTemplates()
{
    WorkDir dir(false);
    VisionGlobals globals(20, 10, true, 1, 3);
    QVERIFY(WriteImageFile(CameraSlotData::TemplatePath(0, 0, 1), Pattern(20, 10, 1, 4)));
    QVERIFY(WriteImageFile(CameraSlotData::TemplatePath(0, 0, 2), Pattern(20, 10, 2)));  // grey: wrong depth
    CameraSlotData slot(0);
    slot.LoadTemplates();
    QCOMPARE(QList<int>(slot.temp_valid[0].begin(), slot.temp_valid[0].end()), (QList<int>{1, 1, 0}));
    QCOMPARE(slot.temp_count[0], 2);
    QVERIFY(SameBytes(slot.temp_image[0][1], Pattern(20, 10, 1, 4)));

    // The centre mask of a colour frame is made of white pixels.
    cv::Mat expected(10, 20, CV_8UC4, cv::Scalar::all(0));
    // For 20 x 10 the quarters are 5 and 2: x runs from 5 to 15 and y from 2 to 6. Alpha is 255
    // inside and 0 outside, like the other channels.
    expected(cv::Rect(5, 2, 11, 5)).setTo(cv::Scalar::all(255));
    QVERIFY(SameBytes(*slot.Template(0, 0), expected));
}

void TestCameraSlotData::ignoreMasks()
{
    WorkDir dir(false);
    VisionGlobals globals(37, 11, false, 4, 1);
    cv::Mat mask(11, 37, CV_8UC1, cv::Scalar(0));
    mask(cv::Rect(3, 2, 9, 5)).setTo(255);
    QVERIFY(WriteImageFile(CameraSlotData::IgnoreMaskPath(5, 0), mask));
    QVERIFY(WriteImageFile(CameraSlotData::IgnoreMaskPath(5, 1), Pattern(38, 11, 0)));     // one pixel wider
    QVERIFY(WriteImageFile(CameraSlotData::IgnoreMaskPath(5, 2), Pattern(37, 11, 0, 4)));  // not 8-bit

    CameraSlotData slot(5);
    // Stage 0 is left without a buffer, so loading has to create it; stages 1 to 3 start with old
    // contents that must go, whether their file is unfit or, for stage 3, absent.
    for (int s = 1; s < 4; ++s)
        std::fill(slot.IgnoreMask(s)->begin(), slot.IgnoreMask(s)->end(), 7);  // stale
    slot.LoadIgnorePoint();
    QVERIFY(SameBytes(slot.ignore_mask[0], mask));
    // No usable file: nothing ignored, and no memory kept for it.
    for (int s = 1; s < 4; ++s)
        QVERIFY2(slot.ignore_mask[s].empty(), qPrintable(QString::number(s)));
}

void TestCameraSlotData::frameGeometry_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("taken");
    QTest::newRow("grey, screen smaller") << QSize(1280, 1024) << QSize(1024, 768) << false << true;
    QTest::newRow("colour") << QSize(2448, 2048) << QSize(1920, 1080) << true << true;
    // 40000 * 50000 is 2,000,000,000 bytes, just below the largest 32-bit int, 2,147,483,647. The
    // same frame in colour needs four times that and is refused.
    QTest::newRow("grey, a frame near 2 GB") << QSize(40000, 50000) << QSize(1024, 768) << false << true;
    QTest::newRow("colour, beyond a frame's byte count") << QSize(40000, 50000) << QSize(1024, 768) << true << false;
    QTest::newRow("no pixels") << QSize(0, 1024) << QSize(1024, 768) << false << false;
    QTest::newRow("no screen") << QSize(640, 480) << QSize(0, 0) << false << false;
}

// The image geometry and the frame sizes that follow from it, set in one place for the
// program, the tools and the tests; a frame the buffers cannot hold changes nothing.
void TestCameraSlotData::frameGeometry()
{
    QFETCH(QSize, image);
    QFETCH(QSize, screen);
    QFETCH(bool, colour);
    QFETCH(bool, taken);
    // Starts from a known small geometry, so a refused call can be shown to leave the sizes as
    // they were.
    VisionGlobals globals(40, 30, false, 1, 1);
    QCOMPARE(SetImageGeometry(image.width(), image.height(), screen.width(), screen.height(), colour), taken);
    if (!taken) {
        QCOMPARE(QSize(gImageW, gImageH), QSize(40, 30));
        QCOMPARE(gColorLen, 1200);
        return;
    }
    QCOMPARE(QSize(gImageW, gImageH), image);
    QCOMPARE(QSize(gShowW, gShowH), screen);
    QCOMPARE(gImageLen, image.width() * image.height());
    QCOMPARE(gColorLen, (colour ? 4 : 1) * gImageLen);
    // The display factors are screen over image: 1024 / 1280 = 0.8 across and 768 / 1024 = 0.75
    // down, so the two axes may scale differently.
    QCOMPARE(gShowAW, float(screen.width()) / float(image.width()));
    QCOMPARE(gShowAH, float(screen.height()) / float(image.height()));
}

QTEST_GUILESS_MAIN(TestCameraSlotData)
#include "test_cameraslotdata.moc"
