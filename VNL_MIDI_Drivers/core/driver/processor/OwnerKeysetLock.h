#pragma once
// The owner keyset's lock: while the application that owns a keyset runs and
// another keyset is selected, hardware input executes nothing and host
// messages are held back. Whether the owner application runs is asked of the
// context's keyset activation.
//
// Host messages arrive far more often than the front application changes, so
// they read the answer of the last front-application check (Refresh); the
// unit's input asks afresh with each read.

class DriverContext;
class VNL_DriverModelData;

class OwnerKeysetLock {
  public:
    explicit OwnerKeysetLock(DriverContext& context) : context_(context) {}

    // Asks again for the model's owner keyset (not running without one).
    void Refresh(VNL_DriverModelData* model);
    // The lock for a read from the unit, asked now; none without a model.
    bool HoldsForInput(VNL_DriverModelData* model) const;
    // The lock for host messages, by the answer of the last Refresh.
    bool HoldsForHost(VNL_DriverModelData& model) const;

  private:
    bool OwnerRuns(VNL_DriverModelData& model) const;
    static bool OtherKeysetSelected(VNL_DriverModelData& model);

    DriverContext& context_;
    bool ownerApplicationRunning_ = false;
};
