#pragma once

#include <stdexcept>
#include <string>

namespace tovaka {

// A JSON document that does not have the expected shape: a missing required key, a value of the wrong type
// or an unreadable date-time. The message names the key.
class JsonFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tovaka
