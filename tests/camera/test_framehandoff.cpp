#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdint>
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
    // A producer on a foreign thread hands over frames of 1280 x 1024 whose every word
    // is the frame's number, about one per millisecond; the consumer takes as fast as it
    // can. The producer goes on until the consumer has taken enough frames, so a busy
    // machine makes the test longer, never weaker; numbers never wrap, so a consumer held
    // up for many frames still tells a newer frame from an older one.
    constexpr int kSlot = 3;
    constexpr size_t kWords = 1280 * 1024 / sizeof(uint32_t);
    constexpr size_t kBytes = kWords * sizeof(uint32_t);
    constexpr uint32_t kFrames = 800;
    constexpr int kTakenAtLeast = 200;
    std::vector<unsigned char> capture(kBytes, 0);
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    DropFrame(kSlot);

    std::thread producer([&] {
        std::vector<uint32_t> frame(kWords);
        for (uint32_t n = 1; n <= kFrames || frames.load() < kTakenAtLeast; ++n) {
            std::fill(frame.begin(), frame.end(), n);
            HandOffFrame(kSlot, capture.data(), reinterpret_cast<const unsigned char*>(frame.data()), kBytes);
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
        done = true;
    });

    std::vector<uint32_t> taken(kWords);
    int mixed = 0;
    uint32_t previous = 0;
    int notNewer = 0;
    while (!done) {
        if (!TakeFrame(kSlot, capture.data(), reinterpret_cast<unsigned char*>(taken.data()), kBytes))
            continue;
        ++frames;
        const uint32_t number = taken[0];
        if (std::count(taken.begin(), taken.end(), number) != static_cast<long>(kWords))
            ++mixed;
        // Each frame is taken once and a taken frame is never older than the one before.
        if (number <= previous)
            ++notNewer;
        previous = number;
    }
    producer.join();
    QCOMPARE(mixed, 0);
    QCOMPARE(notNewer, 0);
    QVERIFY(frames.load() >= kTakenAtLeast);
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
