#pragma once

#include <stdexcept>

namespace shell {

// What a picture decoder throws, naming what is wrong with the data.
class PictureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace shell
