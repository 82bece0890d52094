// The search settings a command that runs the simple-current search with its own keeps for the
// user.
#pragma once

#include <functional>
#include <memory>

struct IntegerList;
class UndoneAtStop;

// What a command that runs the search with settings of its own finds in force: the loop command
// with "loop start" and "loop end" and the hook told of the subgroups listed, the subgroup start
// and the primary selection, put back when it ends, also when a question answered "Stop" leaves the
// command. After it the search runs as it would have without the command.
class KeptSearchSettings {
public:
    KeptSearchSettings();
    ~KeptSearchSettings();
    KeptSearchSettings(const KeptSearchSettings&) = delete;
    KeptSearchSettings& operator=(const KeptSearchSettings&) = delete;

private:
    void restore() const;
    char* loopCommand;
    std::function<bool(int)> subgroupsListed;
    int loopStart, loopEnd;
    int subgroupStart, scanCountStart;
    IntegerList* primarySelection;
    std::unique_ptr<UndoneAtStop> atStop;
};
