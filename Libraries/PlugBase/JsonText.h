#pragma once
// JSON text as every Orvix file and state chunk writes it: cJSON's layout,
// but integral numbers print as integers and all others with "%.10f" as the
// C locale writes it (a point, whatever locale the host has set).
// (Debian's cJSON prints 1/3 as 0.33333333333333331, which stored files
// must not contain.)

#include <cJSON.h>
#include <string>

// Formatted (indented) or compact text of a tree; empty when printing fails.
std::string printJSON(const cJSON* tree, bool formatted = true);

// The text of one number as the writer prints it: "3", "-0.5000000000".
std::string formatJSONNumber(double value);
