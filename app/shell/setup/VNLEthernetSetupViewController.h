#pragma once
// The setup page's Ethernet part: the unit's IPv4 address in four fields and
// its TCP port. Address numbers are 0 to 255 and the port 1 to 65535, and the
// address must be one the driver can connect to; any other entry is refused
// with a message and the field selected. With nothing stored yet the page
// proposes the model's default address.

#include <QLineEdit>
#include <array>
#include <optional>

#include "app/shell/setup/VNLSetupViewController.h"
#include "platform/plist/Value.h"

namespace vnl::shell {

class VNLEthernetSetupViewController : public VNLSetupViewController {
  public:
    static constexpr std::uint64_t kMaxAddressPart = 255;
    static constexpr std::uint64_t kMinPort = 1;
    static constexpr std::uint64_t kMaxPort = 65535;
    static constexpr std::uint64_t kDefaultPort = 23;

    VNLEthernetSetupViewController(std::string controllerName, prefs::Domain& defaults,
                                   QWidget* parent = nullptr);

    void readSetupPrefs() override;
    void populate() override;
    bool validate() override;
    void collectSetupPrefs() override;
    void writeSetupPrefs() override;

    bool validateIPField(QLineEdit* field);
    bool validatePortField();

    const std::array<QLineEdit*, 4>& ipFields() const { return ipFields_; }
    QLineEdit* portField() const { return portField_; }
    const std::string& ip() const { return ip_; }
    std::uint64_t port() const { return port_; }

  protected:
    // The stored model dictionary with `values` set in it, when one is
    // stored; none otherwise.
    std::optional<plist::Dict> storedModelWith(const plist::Dict& values) const;

  private:
    // The field's number when it is one from low to high.
    static std::optional<std::uint64_t> numberIn(const QLineEdit* field, std::uint64_t low,
                                                 std::uint64_t high);
    void refuse(QLineEdit* field, const QString& why);

    std::array<QLineEdit*, 4> ipFields_{};  // owned as Qt children
    QLineEdit* portField_ = nullptr;
    std::string ip_;
    std::uint64_t port_ = 0;
};

}  // namespace vnl::shell
