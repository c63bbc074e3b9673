/* Runs a program to its end and reports the processor time it took (user
 * and system, from wait4's resource usage, in microseconds) and the time
 * it ran.
 *     run-cpu PROGRAM [ARGUMENT...]
 * Prints "cpu_us N", "wall_us M" and "status S".  Used by
 * measure-window.sh.
 */
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: run-cpu PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage u;
    if (wait4(pid, &status, 0, &u) < 0) return 1;
    clock_gettime(CLOCK_MONOTONIC, &b);
    long cpu = (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    long wall = (b.tv_sec - a.tv_sec) * 1000000L + (b.tv_nsec - a.tv_nsec) / 1000;
    printf("cpu_us %ld\nwall_us %ld\nstatus %d\n", cpu, wall, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
