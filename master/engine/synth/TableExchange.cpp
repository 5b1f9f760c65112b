/*
 * Triple buffer of frequency tables. The writer copies into its own buffer and swaps it into the
 * middle, marked fresh. The reader, seeing the mark, swaps its front buffer in and takes the
 * middle.
 */
#include "master/engine/synth/TableExchange.h"

#include <algorithm>

TableExchange::TableExchange(const Table& initial) { buffers.fill(initial); }

void TableExchange::write(const double* table)
{
    std::copy(table, table + kKeys, buffers[static_cast<size_t>(back)].begin());
    // The writer takes over whatever buffer was in the middle.
    const uint32_t previous = middle.exchange(static_cast<uint32_t>(back) | kFresh, std::memory_order_acq_rel);
    back = static_cast<int>(previous & ~kFresh);
}

bool TableExchange::adopt()
{
    if ((middle.load(std::memory_order_relaxed) & kFresh) == 0) return false;
    const uint32_t taken = middle.exchange(static_cast<uint32_t>(front), std::memory_order_acq_rel);
    front = static_cast<int>(taken & ~kFresh);
    return true;
}
