#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

// Runs `work` in a child process and hands back its answer, a plain value: measurements of
// memory and of growth then start each from the same memory, untouched by what ran before.
// `failed` when no child could be made or it gave no answer.
template <typename Work, typename T = std::invoke_result_t<Work>>
T inChildProcess(Work work, T failed) {
    static_assert(std::is_trivially_copyable_v<T>);
    int channel[2];
    if (pipe(channel) != 0)
        return failed;
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return failed;
    }
    if (child == 0) {
        close(channel[0]);
        const T answer = work();
        if (write(channel[1], &answer, sizeof answer) != sizeof answer)
            _exit(1);
        _exit(0);
    }
    close(channel[1]);
    T answer = failed;
    if (read(channel[0], &answer, sizeof answer) != sizeof answer)
        answer = failed;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return answer;
}
