#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>

// The local time zone of the test process for the lifetime of the object: TZ set and
// taken in, and the previous TZ put back (or unset) when it ends, also when a check
// fails half-way. The host's zone files are never touched. A POSIX rule such as
// "CET-1CEST,M3.5.0,M10.5.0/3" needs no zone database.
struct ZoneGuard {
    explicit ZoneGuard(const char* zone)
    {
        const char* old = std::getenv("TZ");
        had = old != nullptr;
        if (had)
            saved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (had)
            setenv("TZ", saved.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

    bool had;
    QByteArray saved;
};
