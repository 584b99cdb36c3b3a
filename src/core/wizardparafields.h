#pragma once

#include <QString>
#include <vector>

class WizardPara;

// The one description of the parameter record. Every walk over the fields (new
// record, range rules, row load and save, text dump, equality, the plant link's
// parameter message) reads this table; nobody lists the fields a second time.

enum class ParamType { Int, Text };

// Which way a row position carries a field.
enum class RowUse { LoadAndSave, LoadOnly, SaveOnly };

// Elements first..first+count-1 of a field stand at positions position.. of a row.
struct RowPlacement {
    const char* row;
    int position;
    int first;
    int count;
    RowUse use;
};

// Load rule: a value outside lo..hi (and not equal to `also` when hasAlso) becomes
// `otherwise`. Applies to every element of an array field.
struct RangeRule {
    bool active = false;
    int lo = 0;
    int hi = 0;
    int otherwise = 0;
    bool hasAlso = false;
    int also = 0;
    // A field whose rule lets 0 through gets a value of its own for "nothing stored"
    // (its row missing or too short, PARAM.db unreadable), where 0 would be unsafe.
    bool hasUnstored = false;
    int unstored = 0;
};

// Where the field stands in the parameter dump.
struct DumpSpec {
    int item = 0;              // 0: not in the dump; otherwise its place (1..103)
    const char* text = nullptr; // fixed label (UTF-8), or
    int entry = -1;            // catalogue entry of the label
    int entryMode4 = -1;       // catalogue entry used instead in system function 4
    bool colonAfterEntry = false;
    bool list = false;         // list item: label, values joined by ",", then ";"
    int count = 0;             // list items: how many elements, from element 0
    int offset = 0;            // added to the value shown
};

struct ParamField {
    const char* name = nullptr;
    ParamType type = ParamType::Int;
    int count = 1;                       // elements (1 for scalars and texts)
    void* (*at)(WizardPara&) = nullptr;  // address of element 0 (a char[100] for texts)
    bool global = false;                 // lives outside the record (gLan)
    int newValue = 0;
    int newOnlyElement = -1;             // >= 0: only that element gets newValue
    RangeRule rule;
    std::vector<RowPlacement> rows;
    DumpSpec dump;

    int* ints(WizardPara& w) const { return static_cast<int*>(at(w)); }
    const int* ints(const WizardPara& w) const { return static_cast<int*>(at(const_cast<WizardPara&>(w))); }
    char* text(WizardPara& w) const { return static_cast<char*>(at(w)); }
    const char* text(const WizardPara& w) const { return static_cast<char*>(at(const_cast<WizardPara&>(w))); }
};

const std::vector<ParamField>& WizardParaFields();

// Looks a field up by its name; null when there is none.
const ParamField* FindParamField(const char* name);

// A number row's values as positions of fields, in position order.
struct RowSlot {
    const ParamField* field = nullptr;  // null for a position nothing fills
    int element = 0;
    RowUse use = RowUse::LoadAndSave;
};

// Every number row with its positions, built from the placements of the table.
// Positions may hold two slots (numFailDetect 0: system_function on load,
// system_function_set on save).
std::vector<std::vector<RowSlot>> RowSlots(const QString& row);
int RowCount(const QString& row);

// Number rows in the order the load reads them, and in the order the save writes them.
const QStringList& LoadRowOrder();
const QStringList& SaveRowOrder();
// Text rows: row name equals the field name.
const QStringList& TextRows();
