/*
 * Reads and writes the record of one scale generator as a cJSON object. fromJSON overwrites only
 * the fields whose key holds a value of the right kind, so a missing or mistyped key keeps the
 * default or the earlier value, while toJSON writes every field.
 */
#include "master/model/GeneratorInfo.h"

#include "master/model/ModelJSON.h"

namespace rareri {

void GeneratorInfo::fromJSON(const cJSON* node)
{
    if (!node) return;
    if (auto v = jsonNumber(cJSON_GetObjectItem(node, "num"))) ratio.num = *v;
    if (auto v = jsonNumber(cJSON_GetObjectItem(node, "den"))) ratio.den = *v;
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "maxSpan"))) maxSpan = *v;
    if (auto v = jsonInt(cJSON_GetObjectItem(node, "maxPrime"))) maxPrime = *v;
    stepSpans.clear();
    if (const cJSON* spans = cJSON_GetObjectItem(node, "stepSpans"); cJSON_IsArray(spans)) {
        // A span that is not an integer is stored as 0, so the list keeps one entry for each array
        // element and positions stay aligned.
        for (const cJSON* e = spans->child; e; e = e->next) stepSpans.push_back(jsonInt(e).value_or(0));
    }
}

cJSON* GeneratorInfo::toJSON() const
{
    cJSON* node = cJSON_CreateObject();
    cJSON_AddNumberToObject(node, "num", ratio.num);
    cJSON_AddNumberToObject(node, "den", ratio.den);
    cJSON_AddNumberToObject(node, "maxSpan", maxSpan);
    cJSON_AddNumberToObject(node, "maxPrime", maxPrime);
    cJSON* spans = cJSON_AddArrayToObject(node, "stepSpans");
    for (int s : stepSpans) cJSON_AddItemToArray(spans, cJSON_CreateNumber(s));
    return node;
}

}  // namespace rareri
