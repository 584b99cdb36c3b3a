#pragma once

#include <QString>

// The one way a file is taken to the removable disk: after FindAU has mounted it, the
// working copy is copied to "/mnt", flushed, read back and compared; only then is the
// working copy removed. The disk is unmounted at the end whatever happened, so it can be
// pulled. On failure the working copy stays where it was.
struct DiskExport {
    bool ok = false;
    QString target;  // the file on the disk ("/mnt/<name>")
};

// workingCopy must be a file of its own: a folder (the program's folder above all), a
// link or a missing file is refused without touching the disk's contents.
DiskExport ExportToDisk(const QString& workingCopy);
