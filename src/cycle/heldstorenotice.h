#pragma once

struct StoreWait;

// The busy end of the start as the panel shows it: while the start waits for a store
// another program holds, a box names the file in all three languages and the log says
// so; between two tries the event loop runs (without the operator's input), so that the
// box is drawn. Installed once; a wait that has a busy end already keeps it.
void InstallHeldStoreNotice(StoreWait& wait);
