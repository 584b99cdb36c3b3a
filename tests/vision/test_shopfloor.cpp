#include <QtTest>

#include "shopfloorset.h"
#include "support/enginerig.h"
#include "vision/regionfunctions.h"

// A small slice of the synthetic shop-floor set through the engine: four look-alike
// cavities under aged and uneven light, camera shake, sensor noise and glints, with a
// part left, a metal sheet, an ejector pin not back, a 2-4 px chip and flash, each in
// its own cavity. The whole set and its table come from tools/shopfloor
// (shopfloorreport).

namespace {

constexpr unsigned kSeed = 1;
constexpr int kGood = 400;      // the set's layout: good frames first,
constexpr int kPerClass = 50;   // then this many of each defect class

// Frame numbers of the slice.
const int kGoodFrames[] = {0, 7, 19, 33, 58, 101, 166, 250, 313, 399};
int DefectFrame(ShopFloor::Defect d, int k)
{
    return kGood + (int(d) - 1) * kPerClass + k;
}

}  // namespace

class TestShopFloor : public QObject {
    Q_OBJECT
private slots:
    void slice_data();
    void slice();
};

void TestShopFloor::slice_data()
{
    QTest::addColumn<int>("search");
    QTest::newRow("operator offset") << 20;
    QTest::newRow("whole frame") << 8000;
}

void TestShopFloor::slice()
{
    QFETCH(int, search);
    EngineRig rig(ShopFloor::kWidth, ShopFloor::kHeight, false, 1, ShopFloor::kTemplates);
    rig.para.location_adge = search;
    rig.para.rotate_angle = 2;
    for (int t = 0; t < ShopFloor::kTemplates; ++t)
        rig.SetTemplate(0, t, ShopFloor::Template(kSeed, t));
    // The setting the report names: filter 1, sensitivity 9, nothing allowed.
    for (int c = 0; c < ShopFloor::kCavities; ++c)
        rig.SetRegion(0, c, ShopFloor::CavityRegion(c), kFuncDefect, 1, 9, 0);
    rig.Train();
    QVERIFY(rig.records.isEmpty());  // every template registered

    int cavity = -1;
    auto judge = [&](int i) {
        const ShopFloor::Frame f = ShopFloor::MakeFrame(kSeed, i, kGood, kPerClass);
        cavity = f.cavity;
        rig.SetFrame(f.image);
        rig.Judge(0);
        QList<int> ng;
        for (int c = 0; c < ShopFloor::kCavities; ++c)
            if (!rig.slot->roi_ok[0][c])
                ng << c;
        return ng;
    };
    for (int i : kGoodFrames)
        QVERIFY2(judge(i).isEmpty(), qPrintable(QStringLiteral("good frame %1").arg(i)));
    for (ShopFloor::Defect d : {ShopFloor::Defect::PartLeft, ShopFloor::Defect::MetalSheet,
                                ShopFloor::Defect::PinNotBack, ShopFloor::Defect::Chip,
                                ShopFloor::Defect::Flash}) {
        // One frame in each cavity.
        for (int k = 0; k < ShopFloor::kCavities; ++k) {
            const QList<int> ng = judge(DefectFrame(d, k));
            QVERIFY2(ng == QList<int>{cavity},
                     qPrintable(QStringLiteral("%1 in cavity %2").arg(ShopFloor::DefectName(d)).arg(cavity)));
        }
    }
}

QTEST_GUILESS_MAIN(TestShopFloor)
#include "test_shopfloor.moc"
