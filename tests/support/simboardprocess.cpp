#include "support/simboardprocess.h"

#include "buildpaths.h"

bool SimBoardProcess::Start(const QString& linkPath)
{
    if (!board.Start(QStringLiteral(MOULD_TOOLS_DIR "/iosim"), {QStringLiteral("--link"), linkPath}))
        return false;
    pty = WaitForLine(QStringLiteral("pty "), 5000).mid(4);
    link = WaitForLine(QStringLiteral("link "), 5000).mid(5);
    return !pty.isEmpty() && !link.isEmpty();
}
