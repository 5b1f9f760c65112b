#pragma once
// The process-wide registry of enum names: each product registers the text of
// its parameter and editor-tag enums ("kBypass=0, kSendDump, kScale"), so that
// states store parameters by name and editor layouts name their tags.
// Entries are only appended; lookups answer the first match in registration
// order. Safe to use from several threads (lookups share a lock, registration
// takes it alone); returned names stay valid for the life of the module.

#include <cstdint>

// Parses an enum text and appends its entries; a null text does nothing.
void registerParameterNames(const char* enumText);

// The id of the first entry with exactly this name (case-sensitive); -1 when none.
int32_t parameterIdFromName(const char* name);

// The name at a registry position; null outside the table.
const char* parameterNameFromIndex(int32_t position);

// The id at a registry position; -1 outside the table.
int32_t parameterIdFromIndex(int32_t position);

// The position of the first entry with this id; -1 when none.
int32_t parameterIndexFromId(int32_t id);
