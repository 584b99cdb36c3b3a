#pragma once

#include <QString>

#include <functional>

// What the region record needs from the operator interface and the plant link,
// reached through replaceable hooks: the record is loaded and saved in tests that
// have neither a message box nor a network client.
namespace RegionRecordSeams {

using WarnHook = std::function<void(const QString& text)>;
using AnnounceHook = std::function<void(int camera, int stage)>;

// Shows text to the operator and waits for the confirmation. Without a hook the
// text goes to the log.
void Warn(const QString& text);

// Tells the plant link that the regions of one stage of a camera were stored.
// Without a hook: queued on the link when it is enabled, open and connected.
void AnnounceStage(int camera, int stage);

// Installs a hook; an empty function restores the default. Returns the previous one.
WarnHook SetWarnHook(WarnHook hook);
AnnounceHook SetAnnounceHook(AnnounceHook hook);

}  // namespace RegionRecordSeams
