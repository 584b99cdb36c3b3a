#include "cycle/darorodava.h"

// The operation record and the counters: filled in with the operation record.

void DaRoRodava::InsertRecord(QString) {}
void DaRoRodava::ClearRecord() {}
void DaRoRodava::SlotCheckDate() {}
void DaRoRodava::CountRead() {}
void DaRoRodava::CountWrite() {}
void DaRoRodava::SaveCountWrite() {}

void DaRoRodava::FLushAll()
{
    param_db.close();
    record_db.close();
    serial_db.close();
}
