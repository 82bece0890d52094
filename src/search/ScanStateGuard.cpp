#include "search/ScanStateGuard.h"

#include "base/Terminal.h"
#include "modular/Modular.h"
#include "search/FileSettings.h"
#include "tensor/Coset.h"

#include <set>

namespace {

using filesettings::Reapplied;
using filesettings::Setting;

// The parameters a build of a Gepner model sets as it makes the theory (its superstring reading
// and its grading): the theory a reader built and leaves current is read under them, as after the
// user's own "build cy", and they go back only where that theory is no longer current.
bool setByTheBuild(const std::string& name) {
    return name == "Super" || name == "Graded";
}

// The settings of every row that a reader keeps for the user, each once.
std::vector<const Setting*> keptSettings() {
    std::vector<const Setting*> kept;
    std::set<std::string> named;
    for (const filesettings::FileGroup& group : filesettings::fileGroups())
        for (const Setting& s : group.settings)
            if (s.reapplied && s.reapplied->held && s.reapplied->put &&
                (s.reapplied->stage == Reapplied::Stage::Build ||
                 s.reapplied->stage == Reapplied::Stage::Search) &&
                named.insert(s.name).second)
                kept.push_back(&s);
    return kept;
}

} // namespace

ReaderState ReaderState::now() {
    ReaderState state;
    state.parameters = parameterStates();
    for (const Setting* s : keptSettings())
        state.settings.emplace_back(s->name, s->reapplied->held());
    state.ignoreOuterAutomorphisms = ::ignoreOuterAutomorphisms();
    state.theory = QueryCFT();
    return state;
}

void ReaderState::putBack() const {
    std::vector<ParameterState> back = parameters;
    if (QueryCFT() != theory)
        std::erase_if(back, [](const ParameterState& p) { return setByTheBuild(p.name); });
    restoreParameterStates(back);
    for (const Setting* s : keptSettings())
        for (const auto& [name, value] : settings)
            if (name == s->name && s->reapplied->held() != value)
                s->reapplied->put(value);
    setIgnoreOuterAutomorphisms(ignoreOuterAutomorphisms);
    // A setting put back may have set a parameter again (a subgroup start empties the store).
    restoreParameterStates(back);
}

std::vector<std::string> ReaderState::differencesTo(const ReaderState& other) const {
    std::vector<std::string> said;
    const auto say = [&said](const std::string& name, const std::string& was,
                             const std::string& is) {
        if (was != is)
            said.push_back(name + ": " + was + " -> " + is);
    };
    const auto text = [](const ParameterState& p) {
        return p.hasSaved ? std::to_string(p.value) + " \"" + p.saved + "\""
                          : std::to_string(p.value);
    };
    for (const ParameterState& p : parameters) {
        std::string there = "(none)";
        for (const ParameterState& q : other.parameters)
            if (q.name == p.name)
                there = text(q);
        say(p.name, text(p), there);
    }
    for (const ParameterState& q : other.parameters) {
        bool here = false;
        for (const ParameterState& p : parameters)
            here = here || p.name == q.name;
        if (!here)
            say(q.name, "(none)", text(q));
    }
    for (const auto& [name, value] : settings)
        for (const auto& [otherName, otherValue] : other.settings)
            if (name == otherName)
                say(name, value, otherValue);
    say("ignore outer automorphisms", std::to_string(ignoreOuterAutomorphisms),
        std::to_string(other.ignoreOuterAutomorphisms));
    return said;
}

ScanStateGuard::ScanStateGuard()
    : found_(ReaderState::now()), atStop_(std::make_unique<UndoneAtStop>([this] { restore(); })) {}

ScanStateGuard::~ScanStateGuard() {
    restore();
}

void ScanStateGuard::restore() {
    if (restored_)
        return;
    restored_ = true;
    found_.putBack();
}
