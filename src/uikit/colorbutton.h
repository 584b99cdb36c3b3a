#pragma once

#include <QPixmap>
#include <QPushButton>

#include <memory>

class RepeatTimer;

// The panel's push button: painted from the two shared faces (released, pressed) with a
// white caption sized by screen class, kind and language, or from a picture of its own.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    ColorButton(const QString& text, QWidget* parent, int kind);
    ColorButton(QPixmap pixmap, QWidget* parent);
    ~ColorButton() override;

    // Held down, the button clicks again after 300 ms, then every 50 ms.
    void SetRepeat();
    void setPixmap(QPixmap pixmap);

    // Caption pixel size for the screen class, the kind and the language in force.
    int captionPixelSize() const;
    // Where the caption lands inside the button as it is painted (it may reach beyond
    // the button when it does not fit).
    QRect CaptionExtent() const;
    bool repeats() const { return repeat; }

    static constexpr int kRepeatDelay = 300;
    static constexpr int kRepeatInterval = 50;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFont CaptionFont() const;
    int CaptionFlags() const;
    void RepeatTick();
    void StopRepeat();

    int kind = 3;
    bool ownPixmap = false;
    QPixmap pixmap;
    // Our own repeat instead of the button's built-in one, so that its time can be stepped.
    bool repeat = false;
    std::unique_ptr<RepeatTimer> repeatTimer;
};
