// What the quartet-search tests share: the search's parameters, registered as start-up would,
// and the search bound to them.
#pragma once

#include "base/Parameters.h"
#include "search/ZNX_SearchSM.h"

#include <fstream>
#include <sstream>
#include <string>

namespace quartettest {

inline void registerSwitch(const char* name, const char* value) {
    if (!findInternalParameter(name))
        addInternalParameter(name, value, 'i', 0);
}

inline void bindSearchParameters() {
    registerSwitch("SM_search new_search", "0");
    registerSwitch("SM_search pati-salam", "0");
    registerSwitch("SM_search No_frac", "0");
    registerSwitch("SM_search Nfamily", "3");
    registerSwitch("SM_search check_moebius", "1");
    registerSwitch("Tadpole remove_identical", "1");
    registerSwitch("Tadpole info_level", "0");
    registerSwitch("Orientifold info_level", "0");
    initializeZNX_SearchSM();
}

inline std::string fileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace quartettest
