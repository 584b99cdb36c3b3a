#pragma once

#include <QString>

// Announces a written template or mask bitmap on the plant link, when the link is on and
// a client is there.
void AnnounceBitmapFile(const QString& path);
// Announces that a template file ("template<n>.bmp") of a camera slot and stage was
// deleted, when the link is on and a client is there.
void AnnounceDeletedTemplate(int slot, int stage, const QString& name);
