// Dialogs and sound cues: the two flashing message bars over the second row
// of the menu bar, the note and confirmation boxes of the bottom-right corner
// (which put back the screen under them), and the five speaker cues, heard
// only when sound_on is 1.
#pragma once

#include <cstdint>

// The sound setting: the cues play only when it equals 1; otherwise they
// return at once, without their delays.
extern std::int16_t sound_on;

// Flashing bar that insists until a key is pressed; returns the input code
// that wait_event then reads.
int alert_bar(const char* text);
// Bar that flashes five times, then waits for any key or click; returns its code.
int message_bar(const char* text);
// Five-line note (15 characters a line) that stays three seconds.
void note_box(const char* line1, const char* line2, const char* line3, const char* line4,
              const char* line5);
// Yes/no question (20 characters a line): 1 for the letter O, else 0.
int confirm_box(const char* line1, const char* line2);
// The yellow box (465, 434)-(630, 475) outlined black, drawing colour left black.
void draw_prompt_box();

// A question box could not get its 3700-byte buffer: error_tune, the console
// message on row 25, and a key read directly from the keyboard.
void report_out_of_memory();

void beep();         // 1500 Hz 40 ms
void buzz();         // 500 Hz 200 ms
void prompt_tune();  // 300/100, 500/200, 700/100
void error_tune();   // 300/100, 500/200, 300/100, 700/100, 1000/300
void failure_tune(); // 300/100, 500/100, 300/200, 200/200, 150/200
