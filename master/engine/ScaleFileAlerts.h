#pragma once
// The engine shows the model's file errors to the user as alerts.

#include <string>
#include <vector>

#include "Platform/os/Alerts.h"
#include "master/engine/PlugScaleList.h"
#include "master/model/Scale.h"

namespace rareri {

// Loads a scale or tuning file into the scale; an error is posted as an alert.
inline bool loadScaleWithAlert(Scale& scale, const std::string& path)
{
    ModelError error;
    if (scale.load(path, &error)) return true;
    if (!error.message.empty()) Alerts::post(error.title.c_str(), error.message.c_str());
    return false;
}

// The line of an insert's alert for what the full scale list left out
// (files or scales), naming the first of them when there is a name.
inline ModelError scaleListFullNotice(int count, const std::string& noun, const std::string& first)
{
    const std::string what = count == 1 ? "1 " + noun + " was" : std::to_string(count) + " " + noun + "s were";
    return {"Orvix Rareri", "The list holds at most " + std::to_string(PlugScaleList::kCapacity) + " scales: " + what +
                                " left out" + (first.empty() ? "." : ", the first of them " + first + ".")};
}

// The errors of several files as one alert, one line each, under the first
// error's title; nothing when there are none.
inline void postScaleFileErrors(const std::vector<ModelError>& errors)
{
    if (errors.empty()) return;
    std::string text;
    for (const ModelError& error : errors) text += (text.empty() ? "" : "\n") + error.message;
    Alerts::post(errors.front().title.c_str(), text.c_str());
}

}  // namespace rareri
