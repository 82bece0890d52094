/*
 * Notes the device and inode that stat finds at a path, and later looks again, in the order of
 * noting, for the first path that is gone or leads to another file.
 */
#include "base/FilesInPlace.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace

void FilesInPlace::note(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return;
    const auto same = [&path](const Noted& n) { return n.path == path; };
    // A path noted again replaces its entry, so each path stands here once.
    if (const auto known = std::find_if(files_.begin(), files_.end(), same); known != files_.end())
        *known = {path, st.st_dev, st.st_ino};
    else
        files_.push_back({path, st.st_dev, st.st_ino});
}

std::optional<FilesInPlace::Change> FilesInPlace::firstChange() const {
    for (const Noted& n : files_) {
        struct stat st {};
        const bool gone = stat(n.path.c_str(), &st) != 0;
        if (!gone && st.st_dev == n.device && st.st_ino == n.inode)
            continue;
        // The folder gone, the user removed it, not one file.
        const std::string folder = std::filesystem::path(n.path).parent_path().string();
        // A bare name such as out.txt has no parent path, so then the file itself is named.
        const bool folderGone = gone && !folder.empty() && !exists(folder);
        return Change{folderGone ? folder : n.path, gone};
    }
    return std::nullopt;
}
