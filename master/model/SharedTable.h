#pragma once
// A table of a macro that most macros hold at its defaults (random amounts,
// morph factors, snap prime settings): every holder reads one shared table
// of the defaults until it writes, and its first write gives it a table of
// its own. The shared table lives for the whole process and an own one as
// long as its holder, so a reader on another thread always reads a whole
// table, the shared one or the own one.

#include <atomic>
#include <cstddef>
#include <memory>

namespace rareri {

template <typename Table>
class SharedTable {
public:
    // defaults must outlive every holder (a static table).
    explicit SharedTable(const Table& defaults) : shared(&defaults), current(&defaults) {}
    // A copy shares what other shares, and copies what other owns.
    SharedTable(const SharedTable& other) : shared(other.shared), current(other.shared)
    {
        const Table* read = other.current.load(std::memory_order_acquire);
        if (read != shared) adopt(std::make_unique<Table>(), *read);
    }
    SharedTable& operator=(const SharedTable&) = delete;

    const Table& get() const { return *current.load(std::memory_order_acquire); }
    decltype(auto) operator[](size_t k) const { return get()[k]; }
    size_t size() const { return get().size(); }
    auto begin() const { return get().begin(); }
    auto end() const { return get().end(); }
    bool isOwn() const { return current.load(std::memory_order_acquire) != shared; }
    // The holder's own table, made from what it reads now on the first call.
    // Called by the one thread that writes the table (or under its lock).
    Table& edit()
    {
        if (!own) adopt(std::make_unique<Table>(), get());
        return *own;
    }

private:
    void adopt(std::unique_ptr<Table> made, const Table& from)
    {
        copyTable(*made, from);
        own = std::move(made);
        current.store(own.get(), std::memory_order_release);
    }
    // Entry by entry: a table of atomics has no copy of its own.
    static void copyTable(Table& to, const Table& from)
    {
        if constexpr (requires { to = from; }) {
            to = from;
        } else {
            for (size_t k = 0; k < to.size(); ++k)
                to[k].store(from[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
    }

    const Table* shared;
    std::unique_ptr<Table> own;
    std::atomic<const Table*> current;
};

}  // namespace rareri
