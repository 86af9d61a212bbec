#pragma once
// Qt objects with a parent are owned by that parent and deleted with it. Kit
// code makes them as unique pointers and hands them over here, so the hand-over
// is explicit and nothing is left without an owner.

#include <QObject>
#include <memory>

namespace vnl::surface {

template <class T, class Parent>
T* adoptChild(Parent* parent, std::unique_ptr<T> child) {
    child->setParent(parent);
    return child.release();
}

}  // namespace vnl::surface
