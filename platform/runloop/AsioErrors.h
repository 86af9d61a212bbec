#pragma once
// Internal to platform/runloop: Asio reports system errors in a category of
// its own, which does not compare equal to std::errc values; callers of this
// layer get them in the standard system category.

#include <asio/error.hpp>

#include <system_error>

namespace vnl::runloop::detail {

inline std::error_code standardError(const std::error_code& error) {
    if (error.category() == asio::error::get_system_category())
        return std::error_code(error.value(), std::system_category());
    return error;
}

}  // namespace vnl::runloop::detail
