#pragma once
// What one row of the keyset summary shows: a title (plain, or styled as rich
// text), an optional icon, and whether the row is a leaf.

#include <QPixmap>
#include <QString>

namespace vnl::shell {

struct SummaryCell {
    QString title;
    QString richText;
    QPixmap image;
    bool leaf = false;
};

}  // namespace vnl::shell
