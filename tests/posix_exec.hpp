// What the POSIX test runners share to start a program: its argument vector and the fork.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace zt::test {

// The argv of `words` for exec: pointers into `words`, which must outlive it, and a null last.
inline std::vector<char*> argv_of(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Forks; throws where the system could not.
inline pid_t fork_or_throw()
{
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    return pid;
}

} // namespace zt::test
