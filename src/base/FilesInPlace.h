// The files a run began or resumed, as they were after its own last change to each. One that is
// gone, another in its place, or one of another length means it was removed or renamed, its
// folder removed, an earlier copy put back over it ("cp" writes into the file that stands), or
// another process writes there: the run must not make it again nor write over it, and what it
// holds is not the run's to finish.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class FilesInPlace {
public:
    // The file as it is now, after the run's own change to it; nothing when it is not there.
    void note(const std::string& path);
    void clear() { files_.clear(); }
    bool empty() const { return files_.empty(); }

    struct Change {
        std::string name; // the file, or its folder when that went with it
        bool removed;     // removed or renamed; else another file or other lines stand there
        // "NAME was removed" or "NAME was replaced", as every run that stops on it says.
        std::string statement() const {
            return name + (removed ? " was removed" : " was replaced");
        }
    };
    // The first noted file that is not as noted; none while all are.
    std::optional<Change> firstChange() const;

private:
    struct Noted {
        std::string path;
        dev_t device;
        ino_t inode;
        off_t size;
    };
    std::vector<Noted> files_;
};
