#pragma once
// The application's one undo manager. An undoable operation registers its
// inverse as it runs: while the manager is undoing, what is registered goes
// on the redo stack; otherwise on the undo stack (and a fresh edit, neither
// undo nor redo, forgets what could be redone). Each entry carries the name
// the menus show ("Undo Change Color").
//
// The stacks keep the newest kLevels entries; older ones are forgotten.
//
// Each entry names the keyset it changes when it runs (by its index then:
// undo and redo run in stack order, so the list is as it was when the entry
// was made), so that a locked keyset can hold it back.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace vnl::shell {

class UndoManager {
  public:
    using Operation = std::function<void()>;
    // The keyset an entry changes; none for one that changes no keyset in
    // the list (putting a deleted keyset back).
    using ChangedKeyset = std::optional<std::int64_t>;

    static constexpr std::size_t kLevels = 100;

    void registerUndo(Operation inverse, ChangedKeyset changes);
    // Names the entry registered last.
    void setActionName(std::string name);

    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    std::string undoActionName() const;
    std::string redoActionName() const;
    ChangedKeyset undoKeyset() const;
    ChangedKeyset redoKeyset() const;
    // "Undo" or "Redo", then the entry's name when it has one.
    std::string undoMenuItemTitle() const;
    std::string redoMenuItemTitle() const;

    void undo();
    void redo();
    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }

    void removeAllActions();

  private:
    struct Entry {
        Operation operation;
        ChangedKeyset changes;
        std::string name;
    };
    using Stack = std::deque<Entry>;

    static void push(Stack& stack, Entry entry);
    // Runs the top entry of `from` with `flag` set.
    static void run(Stack& from, bool& flag);

    Stack undoStack_;
    Stack redoStack_;
    Stack* lastRegistered_ = nullptr;
    bool undoing_ = false;
    bool redoing_ = false;
};

}  // namespace vnl::shell
