// Every program says its name and the project's version on --version, on
// standard output, with exit status 0 and nothing else done.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

struct program {
    const char* path;
    const char* name;
};

void PrintTo(const program& p, std::ostream* os) { *os << p.name; }

const program programs[] = {
    {TERVALOR_HEADLESS, "tervalor-headless"},
    {TERVALOR_PRN, "tervalor-prn"},
    {TERVALOR_AIDE, "tervalor-aide"},
    // The launcher as installed, its version written in.
    {TERVALOR_LAUNCH_CONFIGURED, "tervalor-launch"},
#ifdef TERVALOR_MESSAGE
    {TERVALOR_MESSAGE, "tervalor-message"},
#endif
};

// Standard output of the command line, and its exit status.
std::string output_of(const std::string& command, int* status) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        const int s = ::pclose(p);
        *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    return out;
}

class ToolVersion : public ::testing::TestWithParam<program> {};

TEST_P(ToolVersion, PrintsItsNameAndTheProjectVersion) {
    const program& p = GetParam();
    int status = -1;
    const std::string out = output_of(std::string("'") + p.path + "' --version 2>/dev/null </dev/null", &status);
    EXPECT_EQ(status, 0) << p.name;
    EXPECT_EQ(out, std::string(p.name) + " " + TERVALOR_VERSION + "\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, ToolVersion, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<program>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

} // namespace
