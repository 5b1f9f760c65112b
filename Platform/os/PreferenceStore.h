#pragma once
// Per-user preferences: one JSON file per preference domain,
// $XDG_CONFIG_HOME/Orvix/<domain>.json (default ~/.config), an object whose
// members are the keys and whose values are texts. Every text byte is stored
// and read back unchanged.
//
// Writes replace the whole file atomically (temporary file, then rename) under
// an exclusive lock on <domain>.json.lock, so any number of threads, instances
// and processes may read and write one domain at the same time. Readers never
// see a half-written file.

#include <string>

// The file of a domain; empty when the configuration folder is unknown.
std::string preferenceFilePath(const std::string& domain);

// False when the key has no value (or the file cannot be read).
bool readPreference(const std::string& domain, const std::string& key, std::string& value);

// Stores the text under the key, keeping every other key of the domain.
// A domain file that exists but does not parse is moved aside to
// <domain>.json.unreadable (and an alert says so) before the new file is
// written, so those settings are never lost silently. False when the file
// could not be written.
bool writePreference(const std::string& domain, const std::string& key, const std::string& value);

// Writes are on disk when writePreference returns; kept for callers that
// synchronise a domain after a change.
void synchronizePreferences(const std::string& domain);
