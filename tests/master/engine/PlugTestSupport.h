#pragma once
// Shared pieces of the engine tests: a home folder of their own (no start-up
// state of the user's is read), a fake tuning library installed in the
// binding's table, and helpers that post records and wait for the worker.

#include "Libraries/PlugBase/PlugBaseEDLHold.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/model/Scale.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace rareri;

// Call counts of the fake library.
struct FakeOrvix {
    static inline bool hasMaster = false;
    static inline int registerCalls = 0;
    static inline int deregisterCalls = 0;
    static inline const void* registeredWith = reinterpret_cast<const void*>(1);
    static inline int tuningCalls = 0;
    static inline int bypassCalls = 0;
    static inline int nameCalls = 0;
    static inline int dumpCalls = 0;

    static void reset(bool master)
    {
        hasMaster = master;
        registerCalls = deregisterCalls = tuningCalls = bypassCalls = nameCalls = dumpCalls = 0;
        registeredWith = reinterpret_cast<const void*>(1);
    }
    static OrvixFunctions table()
    {
        OrvixFunctions f;
        f.hasMaster = [](const void*) { return hasMaster; };
        f.registerMaster = [](void* master) {
            ++registerCalls;
            registeredWith = master;
        };
        f.deregisterMaster = [] { ++deregisterCalls; };
        f.setNoteTunings = [](const double*) { ++tuningCalls; };
        f.setMasterBypassed = [](bool) { ++bypassCalls; };
        f.setScaleName = [](const char*) { ++nameCalls; };
        f.sendDump = [] { ++dumpCalls; };
        return f;
    }
};

// Puts a table in the binding for one test and restores the real one after.
class ScopedOrvixTable {
public:
    explicit ScopedOrvixTable(const OrvixFunctions& table) : saved(orvixFunctions()) { orvixFunctions() = table; }
    ~ScopedOrvixTable() { orvixFunctions() = saved; }
    ScopedOrvixTable(const ScopedOrvixTable&) = delete;
    ScopedOrvixTable& operator=(const ScopedOrvixTable&) = delete;

private:
    OrvixFunctions saved;
};

class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() / ("orvix-master-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override { std::filesystem::remove_all(home); }

private:
    std::filesystem::path home;
};

inline void waitForWorker(Plug& plug) { plug.waitUntilIdle(); }

inline void post(Plug& plug, EDLEntryPtr entry)
{
    plug.postEntry(std::move(entry));
    waitForWorker(plug);
}

inline int stepCount(Plug& plug, int scale)
{
    ScaleHandle& handle = plug.scaleAt(scale);
    std::lock_guard<Scale> lock(*handle);
    return handle->definition.octsize;
}

inline std::string scaleName(Plug& plug, int scale)
{
    ScaleHandle& handle = plug.scaleAt(scale);
    std::lock_guard<Scale> lock(*handle);
    return handle->definition.name;
}

// The last published table, read as the editor reads it.
inline std::array<double, kNumKeys> publishedTable(Plug& plug)
{
    std::array<double, kNumKeys> table{};
    plug.copyPublishedTuning(table.data());
    return table;
}

// Kinds of the records the editor queue holds, taken out of it.
inline std::vector<int32_t> takeEditorKinds(Plug& plug)
{
    std::vector<int32_t> kinds;
    EDLEntryPtr entry;
    while (plug.editorQueue.try_dequeue(entry)) kinds.push_back(entry->kind);
    return kinds;
}
