// The parameters the quartet search binds at start-up, registered for a test program that has
// no start-up, with their start values; the search bound to them; a file's text.
#pragma once

#include "base/Parameters.h"
#include "search/ZNX_SearchSM.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace quartettest {

inline void registerSwitch(const char* name, const char* value) {
    if (!findInternalParameter(name))
        addInternalParameter(name, value, 'i', 0);
}

inline void registerQuartetParameters() {
    for (const char* name : {"SM_search new_search", "SM_search pati-salam", "SM_search No_frac",
                             "Tadpole info_level", "Orientifold info_level"})
        registerSwitch(name, "0");
    for (const char* name : {"SM_search check_moebius", "Tadpole remove_identical"})
        registerSwitch(name, "1");
    registerSwitch("SM_search Nfamily", "3");
}

inline void bindSearchParameters() {
    registerQuartetParameters();
    initializeZNX_SearchSM();
}

inline std::string fileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace quartettest
