/* Starts a program and reports, in milliseconds from its start, when its
 * window named NAME appears on the X server and when that window first
 * shows something other than black (the game presents nothing before its
 * first screen waits for input).  Looks every millisecond at one pixel of
 * each of a few places of the window.
 *     first-frame NAME PROGRAM [ARGUMENT...]
 * Prints "window MS" and "frame MS"; leaves the program running and prints
 * its process id as "pid N".  Used by measure-window.sh.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static Window find(Display* d, Window w, const char* name) {
    char* n = NULL;
    if (XFetchName(d, w, &n) && n) {
        int same = strcmp(n, name) == 0;
        XFree(n);
        if (same) return w;
    }
    Window root, parent, *kids = NULL;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find(d, kids[i], name);
    if (kids) XFree(kids);
    return found;
}

static int ignore(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: first-frame NAME PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "first-frame: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore);
    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    Window w = 0;
    while (!w) {
        w = find(d, DefaultRootWindow(d), argv[1]);
        if (now_ms() - start > 20000) {
            fprintf(stderr, "first-frame: no window\n");
            kill(pid, SIGTERM);
            return 1;
        }
        if (!w) usleep(1000);
    }
    printf("window %.0f\n", now_ms() - start);
    for (;;) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 0) {
            /* A few points spread over the window. */
            int lit = 0;
            for (int k = 1; k <= 3 && !lit; ++k) {
                XImage* img = XGetImage(d, w, a.width * k / 4, a.height * k / 4, 1, 1, AllPlanes, ZPixmap);
                if (img) {
                    lit = XGetPixel(img, 0, 0) != 0;
                    XDestroyImage(img);
                }
            }
            if (lit) break;
        }
        if (now_ms() - start > 20000) {
            fprintf(stderr, "first-frame: nothing shown\n");
            kill(pid, SIGTERM);
            return 1;
        }
        usleep(1000);
    }
    printf("frame %.0f\npid %d\n", now_ms() - start, (int)pid);
    return 0;
}
