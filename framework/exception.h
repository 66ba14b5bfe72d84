// The framework's exception class: what escapes a handler is shown in the
// standard exception display by its Message.
#pragma once

#include <stdexcept>
#include <string>

namespace fw {

class Exception : public std::runtime_error {
public:
    explicit Exception(std::string const& message)
        : std::runtime_error(message)
    {
    }
    std::string Message() const { return what(); }
};

}
