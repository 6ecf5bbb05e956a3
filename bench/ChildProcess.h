#pragma once

// One program run by a bench to its end, its stdout read through a pipe and its stderr thrown
// away: for the benches that measure a process from the outside (start-up, peak memory).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

struct ChildRun {
    std::string output;      // everything it wrote on stdout
    double firstLine = 0;    // seconds from spawn to the end of its first line on stdout
    double exited = 0;       // seconds from spawn to its exit
    double peakMiB = 0;      // its peak resident memory
    bool sawLine = false;
    bool succeeded = false;  // it ran and exited with status 0
};

// Runs `arguments` (the program's path first) with this process's environment plus `variables`.
inline ChildRun runChild(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& variables = {})
{
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    ChildRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&files, out[0]);
    posix_spawn_file_actions_addclose(&files, out[1]);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    if (!spawned) {
        close(out[0]);
        return run;
    }
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, size_t(got));
        if (!run.sawLine && std::find(buffer, buffer + got, '\n') != buffer + got) {
            run.firstLine = secondsSince(start);
            run.sawLine = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        run.exited = secondsSince(start);
        run.peakMiB = double(usage.ru_maxrss) / 1024.0;
        run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return run;
}
