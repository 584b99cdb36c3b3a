/*
 * Runs work in a forked child and reads its wait status: a normal end, another signal or a failed
 * fork gives false.
 */
#include "support/killedchild.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

bool RunUntilKilled(const std::function<void()>& work)
{
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        work();
        _exit(0);  // the point never came
    }
    int status = 0;
    // A signal handled in the parent can interrupt the wait, so EINTR tries again.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void KillHere()
{
    raise(SIGKILL);
    _exit(1);  // not reached
}

bool RunUntilKilledAt(DayFilePoint point, const std::function<void()>& work)
{
    // Set before the fork, so the child inherits it.
    const DayFilePointHook hook([point](DayFilePoint at) {
        if (at == point)
            KillHere();
    });
    return RunUntilKilled(work);
}
