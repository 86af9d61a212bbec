#pragma once
// Mixed into whatever holds something down on the user's desktop for a while:
// keys of a key sequence (repeating or not), modifier keys, mouse buttons, a
// drag. While it holds something it sits in the context's termination queue;
// before the keyset, the layer or the application in front changes, the queue
// is run and every member lets go, so that nothing stays held on the old
// keyset's behalf.
//
// The object joins the queue its context names at the time; it leaves the
// queue when it is destroyed, so a later run never reaches it. Everything
// here runs on the driver I/O executor.

class DriverContext;

class VNL_NeedsTermination {
  public:
    // context: the driver's context (none: the object never joins a queue).
    explicit VNL_NeedsTermination(DriverContext* context);
    virtual ~VNL_NeedsTermination();
    VNL_NeedsTermination(const VNL_NeedsTermination&) = delete;
    VNL_NeedsTermination& operator=(const VNL_NeedsTermination&) = delete;

    // Lets go of everything held. Subclasses release what they hold, then
    // call this, which clears the mark.
    virtual void PerformTermination();

    // True when something is held: the object joins the queue; false: it
    // leaves it. Nothing happens when the value does not change.
    void SetNeedsTermination(bool needs);
    bool NeedsTermination() const { return needsTermination_; }

  private:
    DriverContext* context_;
    bool needsTermination_ = false;
};
