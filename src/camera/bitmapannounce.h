#pragma once

#include <QString>

// Announces a written template or mask bitmap on the plant link, when the link is on and
// a client is there.
void AnnounceBitmapFile(const QString& path);
