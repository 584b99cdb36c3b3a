#pragma once

// Loads the shared pixmaps from "./images/" in their fixed order. A missing file
// leaves a null pixmap, which paints as nothing.
void LoadPixmaps();
