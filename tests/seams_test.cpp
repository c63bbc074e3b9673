// The seam check (scripts/check-seams.sh) on small trees of its own: each
// include across the platform seam, however it is spelt, fails it, and a
// tree that keeps to its sides passes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/support.h"

namespace fs = std::filesystem;

namespace {

struct include_case {
    const char* file; // the file that includes, under the tree's root
    const char* line; // its include line
    bool kept;        // true when the seam holds
};

const include_case include_cases[] = {
    {"platform/png.cpp", "#include \"platform/platform.h\"", true},
    {"platform/png.cpp", "#include <string>", true},
    {"platform/png.cpp", "#include <unistd.h>", true},
    {"platform/sdl/window.cpp", "#include \"keymap.h\"", true},
    {"platform/png.cpp", "#include \"game/rules.h\"", false},
    {"platform/png.cpp", "#include <storage/files.h>", false},
    {"platform/png.cpp", "#include \"tools/prn/output.h\"", false},
    {"platform/png.cpp", "#include \"../game/rules.h\"", false},
    {"platform/sdl/window.cpp", "#include \"../../tools/prn/output.h\"", false},
    {"platform/png.cpp", "#  include \"./../storage/files.h\"", false},
    {"storage/saves.cpp", "#include \"storage/files.h\"", true},
    {"storage/saves.cpp", "#include \"files.h\"", true},
    {"storage/saves.cpp", "#include \"platform/platform.h\"", true},
    {"storage/saves.cpp", "#include <vector> // \"a comment\"", true},
    {"storage/saves.cpp", "#include <SDL.h>", false},
    {"storage/saves.cpp", "#include <unistd.h>", false},
    {"storage/saves.cpp", "#include <emscripten.h>", false},
    {"storage/saves.cpp", "#include \"platform/backend.h\"", false},
    {"storage/saves.cpp", "#include \"platform/sdl/keymap.h\"", false},
    {"storage/saves.cpp", "#include \"../platform/backend.h\"", false},
    {"storage/saves.cpp", "#include \"storage/../platform/backend.h\"", false},
    {"storage/saves.cpp", "#include \"nowhere.h\"", false},
};

// A tree with the headers the cases name and one file holding the line.
std::string make_tree(int n, const include_case& c) {
    const fs::path root = fs::current_path() / "seams" / std::to_string(n);
    fs::remove_all(root);
    for (const char* h : {"platform/platform.h", "platform/backend.h", "platform/sdl/keymap.h", "game/rules.h",
                          "storage/files.h", "tools/prn/output.h"}) {
        fs::create_directories((root / h).parent_path());
        write_bytes((root / h).string(), "// a header\n");
    }
    fs::create_directories((root / c.file).parent_path());
    write_bytes((root / c.file).string(), std::string("// a source\n") + c.line + "\n");
    return root.string();
}

TEST(SeamCheck, FailsOnEveryIncludeAcrossTheSeamHoweverItIsSpelt) {
    const std::string script = std::string(TERVALOR_SOURCE_DIR) + "/scripts/check-seams.sh";
    int n = 0;
    for (const include_case& c : include_cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        const std::string root = make_tree(n++, c);
        const int status = std::system(("sh " + script + " " + root + " >/dev/null 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.kept ? 0 : 1);
    }
}

} // namespace
