#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class ColorButton;

// The help page shown, counted from 0; it stays as it is while the screen is closed.
extern int gHelpC;

inline constexpr int kHelpMaxPages = 50;
inline constexpr int kHelpAlarmPage = 6;

// The page folder of an interface language: simplified Chinese has its own, the other
// two share the English pages.
QString HelpFolder(int lan);
// The pages of a folder: its first kHelpMaxPages readable "*.png" files, in name order,
// that hold a picture (full paths).
QStringList HelpPageFiles(const QString& folder);

// Page turning over count pages; with no page everything stays on 0.
int NextHelpPage(int page, int count);
int LastHelpPage(int page, int count);
// The alarm page, or the last page of a folder too short to have one.
int AlarmHelpPage(int count);
// The page a (possibly stale) page number shows: the last page for one beyond it.
int HelpPageShown(int page, int count);

// The help screen: full-screen pictures, page by page, with buttons for the previous and
// next page, the alarm page and the return. The pages are listed when the screen is
// built; a page's picture is read when it is shown, so a folder of many large pictures
// does not stay in memory.
class HelpWidget : public QWidget {
    Q_OBJECT
public:
    explicit HelpWidget(QWidget* parent);

    int PageCount() const { return pages.size(); }
    const QStringList& PageFiles() const { return pages; }
    ColorButton* Button(int i) const { return buttons[i]; }  // previous, next, alarm, return

public slots:
    void SlotReturn();
    void SlotNext();
    void SlotLast();
    void SlotAlarm();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const QPixmap& Picture(int page);

    QStringList pages;
    ColorButton* buttons[4] = {};
    int cachedPage = -1;
    QPixmap cached;
};
