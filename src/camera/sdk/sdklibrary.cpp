/*
 * Opens camera libraries on first demand and hands out their call tables. A binding enters a
 * process-wide list when constructed; Get then tries its library once and keeps the outcome, good
 * or bad, until Reset. One mutex guards the list and each binding's state. It stays held while a
 * bind function runs, so a bind function must not call Get.
 */
#include "camera/sdk/sdklibrary.h"

#include <cstring>
#include <vector>

#include <dlfcn.h>

#include <QMutex>

#include <glog/logging.h>

#include "platform/host.h"

namespace {

QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

// The list keeps plain pointers and drops none, so a binding must live as long as ResetCameraSdks
// can be called.
std::vector<SdkBinding*>& Registry()
{
    static std::vector<SdkBinding*> bindings;
    return bindings;
}

}  // namespace

SdkBinding::SdkBinding(const char* name, void* t, const void* empty, size_t size, Binder b)
    : soname(name), table(t), emptyTable(empty), tableSize(size), bind(std::move(b))
{
    QMutexLocker lock(&RegistryLock());
    Registry().push_back(this);
}

const void* SdkBinding::Get()
{
    QMutexLocker lock(&RegistryLock());
    // An override wins even over a bound library, and Reset leaves it in place.
    if (overridden)
        return overridden;
    if (!tried) {
        // Set before the attempt, so a failure is remembered too.
        tried = true;
        const QString path = Host::libraryPath(QString::fromLatin1(soname));
        const QByteArray file = path.toLocal8Bit();
        // Never closed: the SDK's own threads may run until the process ends.
        void* library = path.isEmpty() ? nullptr : dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // Read at once: the loader's message is gone after its next call.
            const char* why = path.isEmpty() ? "no path for this name" : dlerror();
            LOG(WARNING) << soname << " not loaded from \"" << file.constData() << "\": " << (why ? why : "no reason given")
                         << "; its cameras are not used";
        } else {
            std::string missing;
            bound = bind(library, table, &missing);
            if (!bound) {
                LOG(WARNING) << soname << " (\"" << file.constData() << "\") lacks " << missing
                             << "; its cameras are not used";
                // Binding goes on past a missing call, so some members may already be set; this
                // clears them.
                std::memcpy(table, emptyTable, tableSize);
            }
        }
    }
    return bound ? table : nullptr;
}

void SdkBinding::Override(const void* t)
{
    QMutexLocker lock(&RegistryLock());
    overridden = t;
}

void SdkBinding::Reset()
{
    QMutexLocker lock(&RegistryLock());
    tried = false;
    bound = false;
    // A table pointer handed out earlier points at this same memory, so its calls become null
    // here.
    std::memcpy(table, emptyTable, tableSize);
}

void* SdkBinding::Symbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void SdkBinding::NoteMissing(std::string* missing, const char* name)
{
    if (!missing)
        return;
    if (!missing->empty())
        missing->append(", ");
    missing->append(name);
}

void ResetCameraSdks()
{
    std::vector<SdkBinding*> all;
    {
        QMutexLocker lock(&RegistryLock());
        // Reset takes this same non-recursive lock, so looping while holding it would deadlock.
        all = Registry();
    }
    for (SdkBinding* b : all)
        b->Reset();
}
