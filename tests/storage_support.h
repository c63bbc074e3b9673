// What the storage tests share: files that cannot be written.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace storage_test {

// Makes a file impossible to open for writing: its permissions, and when
// the tests run with rights over those (as root), the immutable flag.
// false when this file system cannot.
inline bool make_read_only(const std::string& p)
{
    namespace fs = std::filesystem;
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (!std::ofstream(p, std::ios::app))
        return true;
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags |= FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok && !std::ofstream(p, std::ios::app);
}

// Undoes make_read_only.
inline void make_writable(const std::string& p)
{
    int fd = ::open(p.c_str(), O_RDONLY);
    if (fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
}

} // namespace storage_test
