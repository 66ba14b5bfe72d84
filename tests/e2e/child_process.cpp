/*
 * Starts a program with fork and execve, its output going to two temporary files that can be read
 * at any time, even while it runs. The wait status is collected once and kept in m_status, which
 * tells the later calls and the destructor that the process has already been reaped. The
 * destructor kills and reaps a child not yet known to have ended, then removes both files.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

std::vector<std::string> build_environment(Environment const& environment)
{
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string text(*entry);
        auto equals = text.find('=');
        if (equals != std::string::npos)
            merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Removal comes before setting, so a name in both lists ends up set.
    for (auto const& name : environment.unset)
        merged.erase(name);
    for (auto const& [name, value] : environment.set)
        merged[name] = value;
    std::vector<std::string> result;
    for (auto const& [name, value] : merged)
        result.push_back(name + "=" + value);
    return result;
}

}

ChildProcess::ChildProcess(std::string const& program, Environment const& environment)
    : ChildProcess(std::vector<std::string> { program }, environment)
{
}

ChildProcess::ChildProcess(std::vector<std::string> const& command, Environment const& environment)
{
    if (command.empty())
        throw std::invalid_argument("no program to start");
    char stdout_template[] = "/tmp/morvane-e2e-stdout-XXXXXX";
    // mkstemp replaces the X's in the array itself, so the path is copied only afterwards.
    int stdout_fd = mkstemp(stdout_template);
    if (stdout_fd < 0)
        throw std::runtime_error("cannot create a file for the child's standard output");
    m_stdout_path = stdout_template;
    char stderr_template[] = "/tmp/morvane-e2e-stderr-XXXXXX";
    int stderr_fd = mkstemp(stderr_template);
    if (stderr_fd < 0) {
        close(stdout_fd);
        throw std::runtime_error("cannot create a file for the child's standard error");
    }
    m_stderr_path = stderr_template;

    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> env_strings = build_environment(environment);
    // These pointers lead into env_strings, which must stay alive and unchanged until execve.
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t parent = getpid();

    m_pid = fork();
    if (m_pid < 0) {
        close(stdout_fd);
        close(stderr_fd);
        throw std::runtime_error("fork failed");
    }
    if (m_pid == 0) {
        // Dies with the test process, whatever ends it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (getppid() != parent)
            _exit(127);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(stdout_fd, 1);
        dup2(stderr_fd, 2);
        // execve does not search PATH, so the program needs a usable path. It returns only on
        // failure, and _exit then leaves without flushing stdio buffers copied from the parent.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(stdout_fd);
    close(stderr_fd);
}

ChildProcess::~ChildProcess()
{
    // Once a status is stored the pid is free for reuse, so a kill could hit an unrelated process.
    if (m_pid > 0 && !m_status) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_stdout_path.empty())
        unlink(m_stdout_path.c_str());
    if (!m_stderr_path.empty())
        unlink(m_stderr_path.c_str());
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_status) {
        int status = 0;
        // Polled before the deadline is checked, so even a zero timeout looks once. An interrupted
        // call is simply tried again.
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = status;
            break;
        }
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return m_status;
}

// Also reaps a child that has just ended, storing its status for later wait_exit calls.
bool ChildProcess::running() { return !wait_exit(std::chrono::milliseconds(0)); }

namespace {

std::string read_whole(std::string const& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}

std::string ChildProcess::standard_output() const { return read_whole(m_stdout_path); }

std::string ChildProcess::standard_error() const { return read_whole(m_stderr_path); }

std::string describe_status(int status)
{
    // On Linux a raw status of 256 gives "exit 1", and 9 gives "signal 9".
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}
