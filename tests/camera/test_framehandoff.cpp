#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <QMutex>

#include "camera/framehandoff.h"
#include "core/globals.h"

// The hand-off between a camera's producer thread and the cycle: whatever the timing,
// the cycle copies whole frames only.
class TestFrameHandOff : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void consumerNeverSeesAMixedFrame();
    void flagFollowsTheFrame();
};

void TestFrameHandOff::initTestCase()
{
    for (auto& m : pMutex) {
        if (!m)
            m = new QMutex;
    }
}

void TestFrameHandOff::consumerNeverSeesAMixedFrame()
{
    // A producer on a foreign thread hands over frames of 1280 x 1024 whose every byte is
    // the frame's number, about one per millisecond; the consumer takes as fast as it can.
    constexpr int kSlot = 3;
    constexpr size_t kBytes = 1280 * 1024;
    constexpr int kFrames = 800;
    std::vector<unsigned char> capture(kBytes, 0);
    std::atomic<bool> done{false};
    DropFrame(kSlot);

    std::thread producer([&] {
        std::vector<unsigned char> frame(kBytes);
        for (int n = 1; n <= kFrames; ++n) {
            std::memset(frame.data(), n & 0xFF, kBytes);
            HandOffFrame(kSlot, capture.data(), frame.data(), kBytes);
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
        done = true;
    });

    std::vector<unsigned char> taken(kBytes);
    int frames = 0;
    int mixed = 0;
    int previous = 0;
    int backwards = 0;
    while (!done) {
        if (!TakeFrame(kSlot, capture.data(), taken.data(), kBytes))
            continue;
        ++frames;
        const unsigned char first = taken[0];
        if (std::count(taken.begin(), taken.end(), first) != static_cast<long>(kBytes))
            ++mixed;
        // Numbers wrap at 256; a taken frame is never older than the one before.
        if (first != ((previous + 1) & 0xFF) && static_cast<unsigned char>(first - previous) > 128)
            ++backwards;
        previous = first;
    }
    producer.join();
    QCOMPARE(mixed, 0);
    QCOMPARE(backwards, 0);
    QVERIFY(frames > 100);
}

void TestFrameHandOff::flagFollowsTheFrame()
{
    constexpr int kSlot = 5;
    std::vector<unsigned char> capture(16, 0), frame(16, 9), out(16, 0);
    DropFrame(kSlot);
    QVERIFY(!TakeFrame(kSlot, capture.data(), out.data(), out.size()));
    HandOffFrame(kSlot, capture.data(), frame.data(), frame.size());
    QVERIFY(isImageFill[kSlot]);
    QVERIFY(TakeFrame(kSlot, capture.data(), out.data(), out.size()));
    QCOMPARE(out, frame);
    QVERIFY(!TakeFrame(kSlot, capture.data(), out.data(), out.size()));  // taken once
    HandOffFrame(kSlot, capture.data(), frame.data(), frame.size());
    DropFrame(kSlot);
    QVERIFY(!TakeFrame(kSlot, capture.data(), out.data(), out.size()));
    // Slots outside 0..7 are nobody's.
    HandOffFrame(8, capture.data(), frame.data(), frame.size());
    QVERIFY(!TakeFrame(-1, capture.data(), out.data(), out.size()));
}

QTEST_GUILESS_MAIN(TestFrameHandOff)
#include "test_framehandoff.moc"
