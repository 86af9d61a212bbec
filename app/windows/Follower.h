#pragma once
// The notifications one widget follows. A follower is made the widget's child,
// so it stops observing when the widget goes away.

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/shell/NotificationCenter.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/windows/FollowContext.h"

namespace vnl::surface {

class Follower : public QObject {
  public:
    explicit Follower(const FollowContext& context);

    // The 24-channel unit shows its LCD buttons in banks of 24.
    static constexpr std::int64_t kLcdButtonsPerBank = 24;

  protected:
    // `handler` for each of `Ns`; a generic lambda when it reads them.
    template <shell::NotificationType... Ns, typename Handler>
    void observe(const Handler& handler) {
        context_.notifications.addObservers<Ns...>(observations_, handler);
    }

    const SurfaceModel& model() const { return context_.model; }
    std::int64_t selectedGroup() const;
    std::int64_t selectedControl() const;
    // `bank` when it is a bank of the 24-channel unit.
    static std::optional<std::int64_t> lcdBankOf(std::int64_t bank);

    using CellAddress = std::function<std::optional<app::DataAddress>(const MatrixCell& cell)>;
    using CellText = std::function<void(MatrixCell& cell, const QString& text)>;
    // After a user-name change of `changed`: each cell of `matrix` whose
    // display names the renamed control is given its new text.
    void showRenamedCells(CellMatrix& matrix, const app::VNLControl* changed,
                          const CellAddress& addressOf, const CellText& show) const;

  private:
    const FollowContext& context_;
    std::vector<shell::NotificationCenter::Observation> observations_;
};

}  // namespace vnl::surface
