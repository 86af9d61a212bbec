/*
 * Checks the first number and the all-ones pattern of an entered IPv4 address, and turns a refused
 * one into a sentence that names it in dotted form.
 */
#include "app/shell/UnitAddress.h"

namespace vnl::shell {

namespace {

constexpr std::uint32_t kThisNetwork = 0;
constexpr std::uint32_t kFirstMulticast = 224;
constexpr std::uint32_t kFirstReserved = 240;
constexpr std::uint32_t kAllOnes = 255;

QString dotted(const UnitAddress::Parts& parts) {
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

}  // namespace

std::optional<QString> UnitAddress::refusal(const Parts& parts) {
    QString what;
    if (parts[0] == kThisNetwork) {
        what = QStringLiteral("%1 names no machine");
    } else if (parts == Parts{kAllOnes, kAllOnes, kAllOnes, kAllOnes}) {
        what = QStringLiteral("%1 is the broadcast address");
    } else if (parts[0] >= kFirstReserved) {
        what = QStringLiteral("%1 is a reserved address");
    } else if (parts[0] >= kFirstMulticast) {
        what = QStringLiteral("%1 is a multicast address");
    } else {
        return std::nullopt;
    }
    return what.arg(dotted(parts)) +
           QStringLiteral(": the driver cannot connect to it. Enter the unit's own address.");
}

}  // namespace vnl::shell
