#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

struct xcb_connection_t;

// An X display of its own for a test, as the demo runs the program: Xvfb picks a free
// display number itself, and the program under test reaches it through the xcb platform.
// The server ends with the object.
class XvfbDisplay {
public:
    explicit XvfbDisplay(const QString& screen = QStringLiteral("1024x768x24"));
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Xvfb is installed. When not, the test skips.
    static bool Available();
    // The server runs and a connection to it is open.
    bool isValid() const { return x != nullptr; }
    // ":<n>"
    QString name() const { return display; }
    // The environment of a program shown on this display: DISPLAY, the xcb platform.
    void Into(QProcessEnvironment& env) const;

    // The top-level windows mapped on the screen (a panel has no window manager: the
    // program's windows are the root's children), bottom-most first, with where they lie.
    struct Window {
        quint32 id = 0;
        QRect rect;
    };
    QList<Window> Shown() const;
    // The pixels of the screen within rect differ from black: something was drawn there.
    bool DrawnWithin(const QRect& rect) const;
    // Lays a black window of the test's own over rect and takes it away again: what lay
    // below is black there until its program draws it anew.
    void Cover(const QRect& rect) const;

private:
    QProcess server;
    QString display;
    xcb_connection_t* x = nullptr;
};
