/*
 * Holds either a value or the non-Ok Status that explains why there is none, in one variant.
 */
#pragma once

#include <utility>
#include <variant>

#include "platform/midi/Types.h"

namespace vnl::midi {

// A value or the Status that explains why there is none.
template <class T>
class Result {
  public:
    Result(T value) : r_(std::move(value)) {}
    // An error Result is never Ok: Result<int>(Status::Ok).status() gives Failed, so ok() and
    // status() always agree.
    Result(Status status) : r_(status == Status::Ok ? Status::Failed : status) {}

    bool ok() const { return r_.index() == 0; }
    explicit operator bool() const { return ok(); }
    Status status() const { return ok() ? Status::Ok : std::get<Status>(r_); }
    const T& value() const& { return std::get<T>(r_); }
    T& value() & { return std::get<T>(r_); }
    T&& value() && { return std::get<T>(std::move(r_)); }
    const T* operator->() const { return &std::get<T>(r_); }
    const T& operator*() const& { return std::get<T>(r_); }

  private:
    std::variant<T, Status> r_;
};

}  // namespace vnl::midi
