#pragma once
// Keys and mouse buttons that actions hold down must be let go before another
// keyset or layer takes the controls over, or they would stay down. Holders
// join the queue while they hold something; a keyset or layer switch runs it.

class VNL_NeedsTermination;

class TerminationQueue {
  public:
    virtual ~TerminationQueue() = default;
    // Each object at most once, in the order added; not owned.
    virtual void AddToTerminationQueue(VNL_NeedsTermination* object) = 0;
    virtual void RemoveFromTerminationQueue(VNL_NeedsTermination* object) = 0;
    // Has every member let go; those that join meanwhile wait for the next run.
    virtual void RunTerminator() = 0;
};
