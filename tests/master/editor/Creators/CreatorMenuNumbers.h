#pragma once
// The choices a scale creator offers in the menu of one of its parameters,
// read as the numbers their titles start with, in menu order.

#include "master/creators/ScaleCreators.h"

#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<int> creatorMenuNumbers(rareri::ScaleCreators& creators, int creator, int parameter)
{
    struct Numbers : rareri::ParameterMenu {
        void removeAllEntries() override { values.clear(); }
        void addEntry(const std::string& title) override { values.push_back(std::atoi(title.c_str())); }
        std::vector<int> values;
    } menu;
    creators.fillParameterMenu(creator, parameter, &menu);
    return menu.values;
}
