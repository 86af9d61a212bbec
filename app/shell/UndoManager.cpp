/*
 * Keeps two bounded deques of inverse operations. registerUndo picks a stack by the undoing flag.
 * run pops the top entry before calling it with the matching flag set, so the inverse it registers
 * lands on the other stack. setActionName labels whatever registerUndo touched last.
 */
#include "app/shell/UndoManager.h"

#include <utility>

namespace vnl::shell {

void UndoManager::push(Stack& stack, Entry entry) {
    stack.push_back(std::move(entry));
    // With kLevels at 100, the 101st push drops the oldest entry from the front; the back is
    // always the newest.
    if (stack.size() > kLevels) {
        stack.pop_front();
    }
}

void UndoManager::registerUndo(Operation inverse, ChangedKeyset changes) {
    Stack& target = undoing_ ? redoStack_ : undoStack_;
    // During a redo the inverse goes to the undo stack with the redo stack kept, because redoing_
    // is set.
    if (!undoing_ && !redoing_) {
        redoStack_.clear();
    }
    push(target, Entry{std::move(inverse), changes, {}});
    // This holds the stack, not the entry, so setActionName names whatever is on top of it when
    // called.
    lastRegistered_ = &target;
}

void UndoManager::setActionName(std::string name) {
    if (lastRegistered_ && !lastRegistered_->empty()) {
        lastRegistered_->back().name = std::move(name);
    }
}

std::string UndoManager::undoActionName() const {
    return undoStack_.empty() ? std::string() : undoStack_.back().name;
}

std::string UndoManager::redoActionName() const {
    return redoStack_.empty() ? std::string() : redoStack_.back().name;
}

UndoManager::ChangedKeyset UndoManager::undoKeyset() const {
    return undoStack_.empty() ? std::nullopt : undoStack_.back().changes;
}

UndoManager::ChangedKeyset UndoManager::redoKeyset() const {
    return redoStack_.empty() ? std::nullopt : redoStack_.back().changes;
}

std::string UndoManager::undoMenuItemTitle() const {
    const std::string name = undoActionName();
    return name.empty() ? "Undo" : "Undo " + name;
}

std::string UndoManager::redoMenuItemTitle() const {
    const std::string name = redoActionName();
    return name.empty() ? "Redo" : "Redo " + name;
}

void UndoManager::run(Stack& from, bool& flag) {
    if (from.empty()) {
        return;
    }
    // The entry is popped before it runs, so the inverse it registers never sits under it on the
    // same stack.
    Entry entry = std::move(from.back());
    from.pop_back();
    flag = true;
    entry.operation();
    flag = false;
}

void UndoManager::undo() {
    run(undoStack_, undoing_);
}

void UndoManager::redo() {
    run(redoStack_, redoing_);
}

void UndoManager::removeAllActions() {
    undoStack_.clear();
    redoStack_.clear();
    lastRegistered_ = nullptr;
}

}  // namespace vnl::shell
