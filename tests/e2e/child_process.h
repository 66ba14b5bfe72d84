// A program under test, started as a child of the test process: its own
// environment, its standard output and error kept in files, its exit awaited
// with a bounded timeout. It never outlives the test process.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

struct Environment {
    std::map<std::string, std::string> set; // added or replaced
    std::vector<std::string> unset;         // removed from the inherited environment
};

class ChildProcess {
public:
    ChildProcess(std::string const& program, Environment const& environment);
    // `command` is the program followed by its arguments.
    ChildProcess(std::vector<std::string> const& command, Environment const& environment);
    ~ChildProcess(); // kills the child if it still runs
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;

    pid_t pid() const { return m_pid; }

    // The raw wait status once the child has ended within `timeout`; nothing
    // if it still runs by then.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();
    std::string standard_output() const;
    std::string standard_error() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_stdout_path;
    std::string m_stderr_path;
};

// Turns a wait status into words for a failure message: "exit 0", "signal 9".
std::string describe_status(int status);

}
