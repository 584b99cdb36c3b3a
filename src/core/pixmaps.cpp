/*
 * Allocates the shared pixmaps and stores them in global pointers. The paths are relative, so the
 * working directory must be the one that holds the images folder, and QPixmap needs the
 * application object to exist first.
 */
#include "core/pixmaps.h"

#include "core/globals.h"

#include <QPixmap>

namespace {
QPixmap* load(const char* file)
{
    return new QPixmap(QString::fromLatin1("./images/") + QLatin1String(file));
}
}  // namespace

void LoadPixmaps()
{
    gpPixmapBG = load("background.png");
    gpPixmapTitle = load("title.png");
    gpPixmapLine = load("line.png");
    gpPixmapEdit = load("edit.png");
    gpPixmapSlideru = load("slideru.png");
    gpPixmapSliderd = load("sliderd.png");
    gpPixmapSlidert = load("slidert.png");
    gpPixmapButton[0] = load("buttonu.png");
    gpPixmapButton[1] = load("buttond.png");
    // The indices run opposite to the file names.
    gpPixmapOUT[0] = load("OUT1.png");
    gpPixmapOUT[1] = load("OUT0.png");
    const char* move[7] = {"Origin.png", "MoveUp.png", "MoveDown.png", "MoveLeft.png",
                           "MoveRight.png", "EnlargeScale.png", "ReductionScale.png"};
    for (int i = 0; i < 7; ++i)
        gpPixmapMove[i] = load(move[i]);
}
