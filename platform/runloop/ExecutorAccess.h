#pragma once
// Internal to platform/runloop: the io_context behind an Executor, for the
// other Asio-backed pieces of this layer (sockets) that must run on the same loop.

#include <asio/io_context.hpp>

#include "platform/runloop/Executor.h"

namespace vnl::runloop::detail {

struct ExecutorAccess {
    static asio::io_context& io(Executor& executor);
};

}  // namespace vnl::runloop::detail
