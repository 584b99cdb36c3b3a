/*
 * Runs a private Xvfb server and looks at its screen over an xcb connection of its own. The
 * constructor starts the server, waits for its display number and connects; Into points a child
 * program at that display, and Shown, DrawnWithin and Cover work on the server's windows and
 * pixels. If the server or the connection fails, x stays null and those three return without doing
 * anything.
 */
#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

QString xvfbPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

xcb_window_t rootOf(xcb_connection_t* x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

}  // namespace

bool XvfbDisplay::Available()
{
    return !xvfbPath().isEmpty();
}

XvfbDisplay::XvfbDisplay(const QString& screen)
{
    if (!Available())
        return;
    // With -displayfd 1 the server picks a free display and writes its number to standard output,
    // so parallel tests do not compete for a fixed number.
    server.start(xvfbPath(), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The display number is written once the server is ready.
    QByteArray number;
    QDeadlineTimer ready(30000);
    // The number may arrive in pieces, so just the newline marks it as complete. A server that
    // ends early stops the wait before the 30 seconds are up.
    while (!number.contains('\n') && server.state() != QProcess::NotRunning && !ready.hasExpired()) {
        server.waitForReadyRead(100);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return;
    // The output "99\n" becomes ":99".
    display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even on failure, and that one has to be disconnected too to
    // free it.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    x = c;
}

XvfbDisplay::~XvfbDisplay()
{
    if (x)
        xcb_disconnect(x);
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    // Five seconds to end by itself, then it is killed; the last wait collects the process before
    // the QProcess member is destroyed.
    if (!server.waitForFinished(5000))
        server.kill();
    server.waitForFinished(5000);
}

void XvfbDisplay::Into(QProcessEnvironment& env) const
{
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An inherited authority file belongs to the caller's display, not to this one.
    env.remove(QStringLiteral("XAUTHORITY"));
    // Under AddressSanitizer: the keyboard library the xcb platform loads reads a string
    // past its end in a way the strict string checks report (a library's, not ours).
    // The options may come from the caller's environment or only from this process's.
    const QString asan = env.contains(QStringLiteral("ASAN_OPTIONS"))
                             ? env.value(QStringLiteral("ASAN_OPTIONS"))
                             : QProcessEnvironment::systemEnvironment().value(QStringLiteral("ASAN_OPTIONS"));
    // Options are separated by colons and a later one wins, so "detect_leaks=0" becomes
    // "detect_leaks=0:strict_string_checks=0" and overrides an earlier strict setting.
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":strict_string_checks=0"));
}

QList<XvfbDisplay::Window> XvfbDisplay::Shown() const
{
    QList<Window> shown;
    if (!x)
        return shown;
    // Asks for the direct children of the root, so the geometry below, relative to the parent, is
    // in screen coordinates. Replies are allocated by xcb and freed by the caller.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, rootOf(x)), nullptr);
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const xcb_window_t w = children[i];
        // A window can vanish between the tree reply and these two requests; its replies are then
        // null, it is left out, and free accepts the null.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown << Window{w, QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
        std::free(attributes);
        std::free(geometry);
    }
    std::free(tree);
    return shown;
}

bool XvfbDisplay::DrawnWithin(const QRect& rect) const
{
    if (!x || rect.isEmpty())
        return false;
    // The root's image includes the windows on top of it. A rectangle that reaches beyond the
    // screen makes the request fail, which ends in false.
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x,
        xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, rootOf(x), qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), ~0u),
        nullptr);
    if (!image)
        return false;
    // Each pixel takes four bytes and the first three are tested: 0,0,0,255 still counts as black,
    // 0,0,1,0 as drawn.
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool drawn = false;
    // 24-bit depth in 32-bit pixels: the padding byte says nothing.
    for (int i = 0; i + 3 < length && !drawn; i += 4)
        drawn = (data[i] | data[i + 1] | data[i + 2]) != 0;
    std::free(image);
    return drawn;
}

void XvfbDisplay::Cover(const QRect& rect) const
{
    if (!x || rect.isEmpty())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t cover = xcb_generate_id(x);
    // The values must stand in the order of their mask bits, back pixel before override-redirect.
    // The latter keeps a window manager from placing or framing the cover.
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(x, XCB_COPY_FROM_PARENT, cover, screen->root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(x, cover);
    // A round trip: the server has drawn the cover before it goes.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_destroy_window(x, cover);
    // The second round trip makes sure the server has handled the removal before Cover returns, so
    // a check that follows does not see the cover window itself.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}
