// tervalor-message TITLE TEXT: a window with the text and an OK button, for
// the launcher's failures, which happen before the game (and its window)
// can start.  Both arguments are UTF-8.  Exit status 0 once the player has
// closed it, 1 when no window could be shown (no display), 2 on a bad
// command line.

#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tervalor-message %s\n", TERVALOR_VERSION);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: tervalor-message TITLE TEXT\n       tervalor-message --version\n");
        return 2;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[1], argv[2], nullptr) != 0) {
        std::fprintf(stderr, "tervalor-message: %s\n", SDL_GetError());
        return 1;
    }
    return 0;
}
