/*
 * Drives the simulated board through the lines it prints: Start launches it and reads its two
 * paths, then BoardWords follows the "out" lines and asks for the poll count with "status".
 */
#include "support/simboardprocess.h"

#include "buildpaths.h"

#include <QRegularExpression>

bool SimBoardProcess::Start(const QString& linkPath)
{
    if (!board.Start(QStringLiteral(MOULD_TOOLS_DIR "/iosim"), {QStringLiteral("--link"), linkPath}))
        return false;
    // The prefix is four characters long, so mid(4) leaves the path; a timeout gives an empty
    // string and Start returns false.
    pty = WaitForLine(QStringLiteral("pty "), LineProcess::kEventWaitMs).mid(4);
    link = WaitForLine(QStringLiteral("link "), LineProcess::kEventWaitMs).mid(5);
    return !pty.isEmpty() && !link.isEmpty();
}

bool BoardWords::Reaches(int word)
{
    for (QString line; held != word;) {
        line = board.WaitForLine(QStringLiteral("out "), waitMs);
        if (line.isEmpty())
            return false;
        // Keeps the low four bits: 0x13 is held as 3.
        held = line.mid(4).toInt(nullptr, 16) & 0xF;
    }
    return true;
}

qint64 BoardWords::Polls()
{
    board.Send(QStringLiteral("status"));
    const QString line = board.WaitForLine(QStringLiteral("status "), waitMs);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("polls (\\d+)")).match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool BoardWords::Hold(int n)
{
    // From a count of 100 with n = 3, it asks again until the count reaches 103; a missing answer
    // (-1) ends it with false.
    const qint64 start = Polls();
    for (qint64 now = start; start >= 0; now = Polls()) {
        if (now < 0)
            return false;
        if (now >= start + n)
            return true;
    }
    return false;
}
