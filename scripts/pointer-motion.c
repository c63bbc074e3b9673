/* Moves the X pointer over a window, HZ moves a second for SECONDS
 * seconds, round a circle in its middle (each move a few pixels on), as a
 * quick hand on a mouse would.  Every move is a motion event for the
 * window under the pointer.
 *     pointer-motion WINDOW_ID HZ SECONDS
 * Prints "moves N" and "hz H" (the rate reached).  Used by
 * measure-window.sh.
 */
#include <X11/Xlib.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: pointer-motion WINDOW_ID HZ SECONDS\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "pointer-motion: no display\n");
        return 1;
    }
    Window w = (Window)strtoul(argv[1], NULL, 0);
    double hz = atof(argv[2]), seconds = atof(argv[3]);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || hz <= 0) {
        fprintf(stderr, "pointer-motion: no window %s\n", argv[1]);
        return 1;
    }
    const double r = (a.width < a.height ? a.width : a.height) / 3.0;
    const long step_ns = (long)(1e9 / hz);
    struct timespec next, start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    next = start;
    long moves = 0;
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        double t = (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
        if (t >= seconds) break;
        double angle = moves * 0.01;
        XWarpPointer(d, None, w, 0, 0, 0, 0, (int)(a.width / 2 + r * cos(angle)), (int)(a.height / 2 + r * sin(angle)));
        XFlush(d);
        ++moves;
        next.tv_nsec += step_ns;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
    XSync(d, False);
    clock_gettime(CLOCK_MONOTONIC, &now);
    double t = (now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
    printf("moves %ld\nhz %.0f\n", moves, moves / t);
    return 0;
}
