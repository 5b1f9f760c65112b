/*
 * Records the enum names that products register as parallel lists of names and ids in registration
 * order, with hash indexes to each name's and each id's first position. registerParameterNames
 * parses an enum text outside the lock, then appends the entries under an exclusive lock. The
 * lookups take a shared lock and answer by name, by position or by id. Entries are never removed,
 * so positions stay fixed.
 */
#include "Libraries/PlugBase/ParameterRegistry.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// names and ids share one position per entry.
struct Registry {
    std::shared_mutex mutex;
    std::deque<std::string> names;  // a deque: names never move, so handed-out texts stay valid
    std::vector<int32_t> ids;
    // First registry position of each name and of each id.
    std::unordered_map<std::string_view, int32_t> firstByName;
    std::unordered_map<int32_t, int32_t> firstById;

    void append(std::string name, int32_t id)
    {
        const auto position = static_cast<int32_t>(names.size());
        names.push_back(std::move(name));
        ids.push_back(id);
        // try_emplace leaves an existing key as it is, so a repeated name or id keeps pointing at
        // its first position.
        firstByName.try_emplace(names.back(), position);
        firstById.try_emplace(id, position);
    }
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Any byte above the space counts, including bytes of 0x80 and up.
bool isNameCharacter(char c) { return static_cast<unsigned char>(c) >= '!'; }

// The name of one item: leading blanks and control characters skipped, then
// up to the first such character.
std::string nameOf(std::string_view item)
{
    size_t start = 0;
    while (start < item.size() && !isNameCharacter(item[start])) ++start;
    size_t end = start;
    while (end < item.size() && isNameCharacter(item[end])) ++end;
    return std::string(item.substr(start, end - start));
}

}  // namespace

void registerParameterNames(const char* enumText)
{
    if (enumText == nullptr) return;
    std::vector<std::pair<std::string, int32_t>> parsed;
    // Each item takes the counter's value, then the counter moves on by one: "kA=5, kB" gives kA 5
    // and kB 6.
    int32_t counter = 0;
    std::string_view rest(enumText);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);

        const size_t equals = item.find('=');
        if (equals != std::string_view::npos) {
            const std::string number(item.substr(equals + 1));
            int value = 0;
            // When no number can be read, the counter keeps counting from the item before.
            if (std::sscanf(number.c_str(), "%d", &value) == 1) counter = value;
            item = item.substr(0, equals);
        }
        std::string name = nameOf(item);
        // An item without a name (two commas in a row, a trailing comma) registers nothing.
        if (name.empty()) continue;
        parsed.emplace_back(std::move(name), counter);
        ++counter;
    }

    Registry& r = registry();
    // Parsing happens before this point, so the exclusive lock covers only the appends.
    std::unique_lock lock(r.mutex);
    for (auto& [name, id] : parsed) r.append(std::move(name), id);
}

int32_t parameterIdFromName(const char* name)
{
    if (name == nullptr) return -1;
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    const auto found = r.firstByName.find(std::string_view(name));
    // The name index gives a position, and the id is read from that position.
    return found == r.firstByName.end() ? -1 : r.ids[static_cast<size_t>(found->second)];
}

const char* parameterNameFromIndex(int32_t position)
{
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    if (position < 0 || position >= static_cast<int32_t>(r.names.size())) return nullptr;
    // The pointer stays valid after the shared lock is released, because entries are never removed
    // and deque elements never move.
    return r.names[static_cast<size_t>(position)].c_str();
}

int32_t parameterIdFromIndex(int32_t position)
{
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    if (position < 0 || position >= static_cast<int32_t>(r.ids.size())) return -1;
    return r.ids[static_cast<size_t>(position)];
}

int32_t parameterIndexFromId(int32_t id)
{
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    const auto found = r.firstById.find(id);
    // The answer is a registry position, not a parameter index of any effect.
    return found == r.firstById.end() ? -1 : found->second;
}
