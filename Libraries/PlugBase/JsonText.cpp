#include "JsonText.h"

#include "Libraries/PlugBase/Utilities.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

std::string formatJSONNumber(double value)
{
    if (!std::isfinite(value)) return "null";
    // Integral values within the exact range of a 64-bit integer print as
    // integers. Neither form depends on the locale: a host that set one with a
    // decimal comma still gets JSON.
    if (value == std::floor(value) && std::fabs(value) < 9.2e18) {
        char text[24];
        return std::string(text, std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr);
    }
    return fixedText(value, 10);
}

namespace {

// Replaces every number of a copied tree by a raw item holding its text, so
// that cJSON's own printer keeps its layout while the numbers take ours.
bool rewriteNumbers(cJSON* node)
{
    for (; node; node = node->next) {
        if (cJSON_IsNumber(node)) {
            const std::string text = formatJSONNumber(node->valuedouble);
            char* raw = static_cast<char*>(std::malloc(text.size() + 1));
            if (!raw) return false;
            std::copy(text.c_str(), text.c_str() + text.size() + 1, raw);
            node->type = cJSON_Raw | (node->type & cJSON_StringIsConst);
            node->valuestring = raw;
        } else if (node->child && !rewriteNumbers(node->child)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string printJSON(const cJSON* tree, bool formatted)
{
    if (!tree) return {};
    std::unique_ptr<cJSON, decltype(&cJSON_Delete)> copy(cJSON_Duplicate(tree, true), cJSON_Delete);
    if (!copy) return {};
    // The copy's own siblings are not part of it; rewrite the root alone first.
    cJSON* root = copy.get();
    if (cJSON_IsNumber(root)) {
        return formatJSONNumber(root->valuedouble);
    }
    if (root->child && !rewriteNumbers(root->child)) return {};
    std::unique_ptr<char, decltype(&std::free)> text(
        formatted ? cJSON_PrintBuffered(root, 16384, 1) : cJSON_PrintUnformatted(root), std::free);
    return text ? std::string(text.get()) : std::string();
}
