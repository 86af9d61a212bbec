/*
 * Maps each Status to its enumerator's name as a fixed string, for log lines and test output.
 */
#include "platform/ports/Status.h"

namespace vnl::ports {

const char* toString(Status status) {
    switch (status) {
        case Status::Ok:
            return "Ok";
        case Status::NoPort:
            return "NoPort";
        case Status::TimedOut:
            return "TimedOut";
        case Status::NoReply:
            return "NoReply";
        case Status::Refused:
            return "Refused";
        case Status::TooLarge:
            return "TooLarge";
        case Status::InUse:
            return "InUse";
        case Status::Failed:
            return "Failed";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "?";
}

}  // namespace vnl::ports
