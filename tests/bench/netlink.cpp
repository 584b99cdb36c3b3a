// Cost of queueing plant-link messages on the GUI thread while the client is silent:
// connected, but it never reads, acknowledges or sends a heartbeat, so the message in
// flight waits its full 5 s and the queue only grows. Each call is timed on its own;
// the figures are percentiles over all calls.
//
//   build/tests/bench_netlink [calls]      (default 20000 per case)

#include "support/linkrig.h"

#include "camera/cameraglobals.h"
#include "vision/paramroi.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void report(const char* name, std::vector<double>& us)
{
    std::sort(us.begin(), us.end());
    auto at = [&](double q) { return us[std::min(us.size() - 1, size_t(q * double(us.size())))]; };
    std::printf("%-58s n=%zu  p50 %6.2f us  p99 %6.2f us  p99.9 %7.2f us  max %8.2f us\n", name, us.size(), at(0.5),
                at(0.99), at(0.999), us.back());
}

template <class F>
std::vector<double> timeCalls(int calls, F&& call)
{
    std::vector<double> us;
    us.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        const auto t0 = Clock::now();
        call(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (i % 64 == 0)
            QCoreApplication::processEvents();  // the GUI thread's loop runs between calls
    }
    return us;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(100, atoi(argv[1])) : 20000;
    LinkTiming timing;  // the program's intervals: 5 s wait for an acknowledgement
    timing.port = 0;
    LinkRig rig(timing);

    // The silent client: connects and then does nothing at all.
    QTcpSocket silent;
    silent.setReadBufferSize(1);
    silent.connectToHost(QHostAddress::LocalHost, rig.net->serverPort());
    silent.waitForConnected(5000);
    WaitUntil([&] { return rig.net->clientAlive.load(); });
    if (!rig.net->clientAlive) {
        std::fprintf(stderr, "the link did not take the client\n");
        return 1;
    }

    CNT_Net& net = *rig.net;
    const QString record = QString::fromUtf8("相机1 模板已添加 (stage 2, template 3)");
    const QString body = "device_id=panel-07&operater=Primary&utc=1772435100000&description=" + record;

    std::vector<double> us = timeCalls(calls, [&](int) { net.QueueMessage(1, body); });
    report("QueueMessage, 110-byte key=value body", us);

    us = timeCalls(calls, [&](int) { net.CNT_SendRecord(rig.now(), "Primary", record); });
    report("CNT_SendRecord (build + queue)", us);

    // A cycle result of two cameras with 20 judged regions each (about 9 KB).
    numCamera = 2;
    QList<param_roi> results;
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 20; ++r)
            results.append(param_roi{c, 1, r, r % 10, 100 + r, 10, 200, 1});
    us = timeCalls(calls / 4, [&](int) { net.CNT_SendStatistics_Once(results, false, 1); });
    report("CNT_SendStatistics_Once, 2 cameras x 20 regions", us);

    // The result-image saver queues from its own thread at the same time.
    std::atomic<bool> stop{false};
    std::thread saver([&] {
        while (!stop)
            net.CNT_SendAlarmPic(QStringLiteral("/work/alarmimage/cammer1/1/NG-1.jpg"));
    });
    us = timeCalls(calls, [&](int) { net.QueueMessage(1, body); });
    stop = true;
    saver.join();
    report("QueueMessage while another thread queues without pause", us);

    std::printf("queued and waiting: %zu messages (the first still unacknowledged)\n", net.Queued());
    return 0;
}
