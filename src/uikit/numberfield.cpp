/*
 * Tracks the one open entry in a file-wide pointer, which a destroyed field releases.
 */
#include "uikit/numberfield.h"

namespace {

NumberField* openEntry = nullptr;

}  // namespace

NumberField::~NumberField()
{
    EntryClosed();
}

NumberField* NumberField::OpenEntry()
{
    return openEntry;
}

void NumberField::EndOpenEntry()
{
    if (NumberField* field = openEntry) {
        // Cleared first, so a nested call during EndEntry finds no entry open.
        openEntry = nullptr;
        field->EndEntry();
    }
}

void NumberField::EntryOpened()
{
    if (openEntry && openEntry != this)
        EndOpenEntry();
    openEntry = this;
}

void NumberField::EntryClosed()
{
    if (openEntry == this)
        openEntry = nullptr;
}
