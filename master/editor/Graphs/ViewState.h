#pragma once
// The views' part of the saved editor state: state["settings"]["uiState"]
// [name]. Stored numbers are read through bounds, because a state may come
// from anywhere: NaN, infinities and values out of range must never reach
// the views' arithmetic or the drawing.

#include <cJSON.h>

#include <optional>

namespace rareri {

// The view's object inside uiState; with create the path is made. Null when
// absent (or state is null).
cJSON* viewStateObject(cJSON* state, const char* view, bool create);
const cJSON* viewStateObject(const cJSON* state, const char* view);
// A number of the object clamped to [low, high]; NaN reads as nanValue;
// nullopt when absent or not a number.
std::optional<double> boundedNumber(const cJSON* object, const char* key, double low, double high, double nanValue);
// Replaces the view's object in state by a copy of object (none: removes it).
void putViewState(cJSON* state, const char* view, const cJSON* object);
// Replaces (or adds) a number of the object.
void setNumber(cJSON* object, const char* key, double value);
void setBool(cJSON* object, const char* key, bool value);

}  // namespace rareri
