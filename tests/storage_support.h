// What the storage tests share: the records of SCORES.FIC and LISTFICH.FIC
// as the program writes them, save file names, files that cannot be written.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace storage_test {

// One 30-byte record of SCORES.FIC: the 5-character points field, the name,
// spaces to 28 bytes, then 0x0A and 0x0D.
inline std::string score_record(const std::string& points5, const std::string& name)
{
    std::string r = points5 + name;
    r.resize(28, ' ');
    return r + "\x0a\x0d";
}

// "SAUVEG" + n on two digits + ".SAV".
inline std::string save_file_name(int n)
{
    char name[24];
    std::snprintf(name, sizeof name, "SAUVEG%02d.SAV", n);
    return name;
}

// One 80-byte record of LISTFICH.FIC: the date YYYYMMDD, the mark, the
// comment padded to 40, the name ended by zero bytes to 13, 16 spaces, CR LF.
inline std::string dir_record(const std::string& date, char mark, const std::string& comment,
                              const std::string& name)
{
    std::string c = comment.substr(0, 40);
    c.resize(40, ' ');
    std::string n = name.substr(0, 12);
    n.resize(12, '\0');
    return date + mark + c + n + '\0' + std::string(16, ' ') + "\r\n";
}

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
