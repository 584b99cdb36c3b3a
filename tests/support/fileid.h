#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// The file's identity on its disk (its inode), 0 when there is none: which file lies
// under a name, whatever its contents.
inline quint64 FileId(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// The identity of the file under path, with a second name for it, keeper, that keeps the
// file's identity from being given to a file made after it is gone; 0 when there is none.
inline quint64 KeptFileId(const QString& path, const QString& keeper)
{
    QFile::remove(keeper);
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(keeper).constData()) == 0 ? FileId(keeper)
                                                                                                     : 0;
}
