#pragma once

#include <QWidget>

#include <functional>

class ColorButton;
class QLabel;
class QVBoxLayout;

// The account page: a column of large buttons naming the logged-in account and offering,
// by its class, the account actions; shown by the main window in place of its button bar.
//
// Placement: the column stands 5 px from the screen's right edge (on a 1920 px screen
// that is 1675 px from the left) and 250 px from the top, raised when the screen is too
// low for it, so it is whole on every screen.
class DrawUserWidget : public QWidget {
    Q_OBJECT
public:
    explicit DrawUserWidget(QWidget* parent);

    void Reset(bool onlyIfOpened);
    void ShowType();
    void Restart();
    bool Opened() const { return opened; }

    // Where the column stands on a screen of the given size (the page's own geometry).
    static QRect ColumnRect(int screenW, int screenH);

    // What leaving the page by Return asks of the main window, in order: the status strip
    // shown, the display state normal, the regions deselected, the button bar shown, the
    // page hidden, the region panels laid out again and the views repainted. The main
    // window installs it; without one the page only hides.
    using LeaveHook = std::function<void()>;
    static LeaveHook SetLeaveHook(LeaveHook hook);

    QLabel* userLabel;
    ColorButton* addButton;
    ColorButton* modifyButton;
    ColorButton* loginButton;
    ColorButton* returnButton;
    ColorButton* allocateButton;
    ColorButton* deleteButton;

public slots:
    void SlotAddaccount();
    void SlotModaccount();
    void SlotSwiaccount();
    void SlotDelaccount();
    void SlotReturn();
    void Slotallocate();

private:
    QVBoxLayout* layout;
    bool opened = false;
};
