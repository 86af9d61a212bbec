#pragma once
// How the kit places a picture in a widget: centred, and only ever scaled down
// (keeping its proportions) when it is larger than the room it gets.

#include <QPainter>
#include <QPixmap>
#include <QRectF>

namespace vnl::surface {

inline QRectF centredPictureRect(const QRectF& room, QSizeF picture) {
    if (picture.width() > room.width() || picture.height() > room.height()) {
        picture.scale(room.size(), Qt::KeepAspectRatio);
    }
    return {room.left() + (room.width() - picture.width()) / 2,
            room.top() + (room.height() - picture.height()) / 2, picture.width(), picture.height()};
}

inline void drawCentredPicture(QPainter& painter, const QRectF& room, const QPixmap& picture) {
    if (!picture.isNull()) {
        painter.drawPixmap(centredPictureRect(room, picture.deviceIndependentSize()), picture,
                           QRectF(picture.rect()));
    }
}

}  // namespace vnl::surface
