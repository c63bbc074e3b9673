// What the dialog and help tests share: the notes the speaker played, the
// cues looked for among them, and the page the help viewer draws for a
// record.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "help/help.h"
#include "platform/headless/headless.h"
#include "support/support.h"

namespace ui_test {

struct note {
    int hz;
    long long ms;
    bool operator==(const note&) const = default;
};

// The tones of the in-process run, oldest first.
inline std::vector<note> notes_played() {
    std::vector<note> out;
    for (const auto& t : headless::tones()) out.push_back({t.hz, t.duration_ms});
    return out;
}

// How many times cue was played whole among played.
inline int count_of(const std::vector<note>& played, const std::vector<note>& cue) {
    int n = 0;
    for (std::size_t i = 0; i + cue.size() <= played.size(); ++i)
        if (std::equal(cue.begin(), cue.end(), played.begin() + static_cast<long>(i))) ++n;
    return n;
}

inline const std::vector<note> prompt_cue = {{300, 100}, {500, 200}, {700, 100}};
inline const std::vector<note> buzz_cue = {{500, 200}};

// The screen after the help window and the page of record k are drawn on a
// fresh machine, from the AIDE.TXT of the current directory.
inline indexed_image help_page(int k) {
    EXPECT_TRUE(run_script("", [&] {
        ASSERT_EQ(open_help_file(), 1);
        draw_help_window();
        help_offset = k * help_record_size;
        draw_help_page();
        close_help_file();
    }));
    return current_screen(true);
}

} // namespace ui_test
