// The help viewer: the topic of whatever the player right-clicked.
//
// All the help lives in AIDE.TXT, in the current directory: topic records of
// 1029 bytes (21 lines of 49 bytes: 47 characters, carriage return, line
// feed), record k at offset 1029 k; only the last record is shorter, 1010
// bytes.  Of each line only the first 46 bytes are drawn.  Line 0 holds the
// topic key in its first 27 characters, line 1 the heading (8 x 8 font),
// lines 2 to 19 the body (small font); line 20 is never shown.  The file is
// never loaded whole: each line is read from its offset when it is drawn.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// 1 while the help window is on screen (no move time-out meanwhile).
extern std::int16_t help_open;

// Byte offset of the topic record on screen.
extern std::int32_t help_offset;
// File size minus 1010: the offset of the last topic record.
extern std::int32_t last_topic_offset;
// AIDE.TXT, open read-only while the viewer runs; 0 when closed.
extern platform::file_handle help_file;

inline constexpr int help_record_size = 1029;   // 21 lines of 49 bytes
inline constexpr int help_last_record_size = 1010;
inline constexpr int help_line_size = 49;        // 47 characters, CR, LF
inline constexpr int help_line_shown = 46;       // bytes of a line that are drawn
inline constexpr int help_key_size = 27;
inline constexpr int help_body_lines = 18;

// The topics the screens ask for, each with the record where its search
// starts: AIDE.TXT must hold every key at or after its record.  The save
// list asks for its topic from record 5 and finds it at record 7.
struct help_request {
    int record;
    const char* key; // 27 characters
};
inline constexpr help_request help_requests[] = {
    {0, "GENERALITES SUR PROGRAMME  "},  {5, "PARCOURS LIBRE OU IMPOSE   "},
    {6, "NOUVEAU JEU INITIALISER    "},  {7, "REPRENDRE JEU SAUVEGARDE   "},
    {5, "REPRENDRE JEU SAUVEGARDE   "},  {8, "ADVERSAIRE MICRO OU AUTRE  "},
    {9, "TAILLE NOMBRE DE CASES     "},  {10, "RECOUVREMENT DES CASES     "},
    {11, "PERDUS OUI OU NON          "}, {12, "QUITTER LA PARTIE EN COURS "},
    {13, "QUITTER LE JEU VERS DOS    "}, {14, "NIVEAU DE DIFFICULTE       "},
    {15, "LANCER JEU PAUSE SUR JEU   "}, {16, "AFFICHE MEILLEUR SCORE     "},
    {17, "CHOIX DES COULEURS PIONS   "}, {18, "TEMPORISATION ATTENTE      "},
    {19, "DEBORDEMENT DU PLATEAU     "}, {20, "SAUVEGARDE JEU EN COURS    "},
    {21, "CONFIGURATION ENVIRONNEMENT"}, {22, "IMPRIMANTE                 "},
    {23, "CURSEUR DE LA SOURIS       "}, {24, "CURSEUR SOURIS OPAQUE      "},
    {25, "RAM DISPONIBLE             "}, {26, "SON EN SERVICE OU NON      "},
    {27, "PURGE DU TOP 20            "}, {28, "QUITTER CONFIGURATION      "},
};

// Shows the topic found by its 27-character key (compared on its first 27
// characters) at or after record; returns when the player closes the window.
// A key not found there or further on shows a note, then topic 0.
void show_help(const char* key, int record);

// 1 when AIDE.TXT is open (help_offset 0, last_topic_offset set); 0, after
// the message, when it cannot be opened or is shorter than one record.
int open_help_file();
// Closes AIDE.TXT if it is open.
void close_help_file();
// The window, its text well and its three buttons with their arrows.
void draw_help_window();
// The text well afresh, the heading and the 18 body lines of the record at
// help_offset.
void draw_help_page();
