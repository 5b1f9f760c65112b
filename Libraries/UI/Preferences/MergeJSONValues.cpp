/*
 * Copies numeric "value" fields from source into target for items found in both, matched by
 * category name and then item name. The shape of target is kept: categories or items only in
 * source are ignored, and values that are not numbers on both sides stay unchanged.
 */
#include "Libraries/UI/Preferences/MergeJSONValues.h"

#include <cJSON.h>

void mergeJSONValues(const cJSON* source, cJSON* target)
{
    if (!source || !target) return;
    for (cJSON* category = target->child; category; category = category->next) {
        const cJSON* from = category->string ? cJSON_GetObjectItem(source, category->string) : nullptr;
        if (!from) continue;
        for (cJSON* item = category->child; item; item = item->next) {
            const cJSON* sourceItem = item->string ? cJSON_GetObjectItem(from, item->string) : nullptr;
            const cJSON* sourceValue = cJSON_GetObjectItem(sourceItem, "value");
            cJSON* targetValue = cJSON_GetObjectItem(item, "value");
            if (cJSON_IsNumber(sourceValue) && cJSON_IsNumber(targetValue))
                cJSON_SetNumberValue(targetValue, sourceValue->valuedouble);
        }
    }
}
