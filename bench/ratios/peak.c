// SPDX-License-Identifier: MIT
/* peak FILE PROGRAM [ARGS...]: runs PROGRAM, waits for it and writes its peak
 * resident set in kB to FILE; exits with its status. A child's peak counts
 * the pages of the process it was forked from until it replaces them, so
 * the benchmark starts the program from this small process to see the
 * program's own peak. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int st = 0;
    struct rusage ru;
    if (pid < 0 || wait4(pid, &st, 0, &ru) != pid) return 2;
    FILE* out = fopen(argv[1], "w");
    if (!out) return 2;
    fprintf(out, "%ld\n", ru.ru_maxrss);
    fclose(out);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 1;
}
