#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh working directory laid out like the installation, made current for the
// lifetime of the object (the previous current directory comes back afterwards).
class WorkDir {
public:
    // empty: only the temporary folder, nothing of the installation in it.
    explicit WorkDir(bool withLayout = true);
    ~WorkDir();

    bool isValid() const { return valid; }
    QString path() const { return dir.path(); }
    QString file(const QString& relative) const { return dir.filePath(relative); }

    // Runs the program in this folder offscreen, ending it after runMs.
    // Returns its exit code (-1 when it crashed or did not end in time).
    int runProgram(int runMs, QString* output = nullptr,
                   const QProcessEnvironment& extra = QProcessEnvironment()) const;

    // Starts the program the same way without waiting for it; the caller ends it.
    void startProgram(QProcess& process, int runMs, const QProcessEnvironment& extra = QProcessEnvironment()) const;

    // Whole text of a file of this folder (empty when missing).
    QString readText(const QString& relative) const;
    void writeText(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir dir;
    QString previous;
    bool valid = false;
};

// The message texts of one glog file, without glog's prefix, for the lines whose
// severity letter is in severities ("I", "IWE"...).
QStringList GlogFileMessages(const QString& path, const QString& severities = QStringLiteral("I"));

// The same over the glog files of a folder, oldest file first.
QStringList GlogMessages(const QString& folder, const QString& severities = QStringLiteral("I"));

// The lines of text that contain piece.
QStringList LinesWith(const QString& text, const QString& piece);

// The number a counting query gives on a connection of its own to file; -1 when it fails.
int CountOf(const QString& file, const QString& sql);

// Copies a folder tree; false when anything could not be copied.
bool CopyTree(const QString& from, const QString& to);
