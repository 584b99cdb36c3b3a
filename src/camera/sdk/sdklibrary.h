#pragma once

#include <functional>
#include <string>

// The camera vendors' libraries are opened at run time, so the program builds and runs
// where none of them is installed. Each family has one table of exactly the calls the
// program makes (its *sdk.h), written once as a list that declares the table's members
// and binds them by symbol name. A table is bound whole or not at all: a library that
// lacks one call counts as absent, and its family is never probed. Either way the log
// says once why: the path tried with the loader's own message, or the calls missing.
//
// Libraries are looked up through the host seam: on the panel by name, elsewhere in
// the sandbox, where the simulated camera library stands in for them.

// Declares one member of a call table from an entry of a family's call list.
#define MOULD_SDK_MEMBER(ret, name, params) ret(*name) params = nullptr;

class SdkBinding {
public:
    // Fills the table; appends the name of every call the library lacks to missing.
    using Binder = std::function<bool(void* library, void* table, std::string* missing)>;

    // soname: the vendor library's file name; bind fills the table from the library.
    SdkBinding(const char* soname, void* table, const void* emptyTable, size_t tableSize, Binder bind);

    // The bound table, or null when the library is absent or incomplete. The library
    // is opened on the first call only.
    const void* Get();
    // Tests put a table of their own in place of the library (null: none).
    void Override(const void* table);
    // Forgets the outcome, so the next Get opens the library again.
    void Reset();

    // Looks a symbol up in an opened library (for the bind functions).
    static void* Symbol(void* library, const char* name);
    // Adds a missing call's name to the list the bind function reports.
    static void NoteMissing(std::string* missing, const char* name);
    const char* Name() const { return soname; }

private:
    const char* soname;
    void* table;
    const void* emptyTable;
    size_t tableSize;
    Binder bind;
    const void* overridden = nullptr;
    bool tried = false;
    bool bound = false;
};

// Binds one table member by its name; used inside a bind function as
//   bool ok = true; MOULD_XX_CALLS(MOULD_SDK_BIND) return ok;
#define MOULD_SDK_BIND(ret, name, params)                                                     \
    table.name = reinterpret_cast<decltype(table.name)>(SdkBinding::Symbol(library, #name)); \
    if (!table.name) {                                                                        \
        SdkBinding::NoteMissing(missing, #name);                                              \
        ok = false;                                                                           \
    }

// Forgets every family's binding (tests that change the sandbox between cases).
void ResetCameraSdks();

// Defines the accessor and the test override of one family's table:
//   const GxSdk* Gx();  void OverrideGx(const GxSdk*);
#define MOULD_SDK_DEFINE(Table, Accessor, soname, CALLS)                              \
    namespace {                                                                        \
    Table g##Table;                                                                    \
    const Table kEmpty##Table{};                                                       \
    bool Bind##Table(void* library, void* raw, std::string* missing)                  \
    {                                                                                  \
        Table& table = *static_cast<Table*>(raw);                                      \
        bool ok = true;                                                                \
        CALLS(MOULD_SDK_BIND)                                                          \
        return ok;                                                                     \
    }                                                                                  \
    SdkBinding& Table##Binding()                                                       \
    {                                                                                  \
        static SdkBinding binding(soname, &g##Table, &kEmpty##Table, sizeof(Table), Bind##Table); \
        return binding;                                                                \
    }                                                                                  \
    }                                                                                  \
    const Table* Accessor() { return static_cast<const Table*>(Table##Binding().Get()); } \
    void Override##Accessor(const Table* table) { Table##Binding().Override(table); }
