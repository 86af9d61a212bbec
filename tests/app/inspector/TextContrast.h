#pragma once
// Measures how well the text of a window reads, on a picture of the window as
// it is drawn: for each visible widget that shows text, the colour most of the
// text's area has (the background) and the pixel that stands out most from it
// (the ink), compared by the WCAG contrast ratio. Anti-aliasing only blends ink
// towards the background, so the ratio found is never better than the real
// one. The boxes of check boxes and radio buttons are measured the same way,
// against the background of their labels.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vnl::inspector::test {

inline double relativeLuminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

inline double contrastRatio(QRgb a, QRgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextArea {
    std::string what;
    QRect rect;  // in the window's coordinates
};

struct TextContrast {
    std::string what;
    double ratio;
    QRgb ink;
    QRgb background;
};

// Keeps frames, bevels and check marks out of a widget's text area.
inline constexpr int kFrameInset = 4;

inline std::string describe(const QWidget& widget, const QString& text) {
    return std::string(widget.metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// Where the visible widgets of `window` draw text, in its coordinates.
inline std::vector<TextArea> textAreas(QWidget& window) {
    std::vector<TextArea> areas;
    const auto add = [&](const QWidget& widget, const QString& text, QRect local) {
        if (!text.trimmed().isEmpty() && local.isValid()) {
            areas.push_back(
                {describe(widget, text), local.translated(widget.mapTo(&window, QPoint(0, 0)))});
        }
    };
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != &window) {
            continue;
        }
        const QRect inner =
            widget->rect().adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(*label, label->text(), label->contentsRect());
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            const int indicator = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                  widget->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
            add(*widget, static_cast<QAbstractButton*>(widget)->text(),
                widget->rect().adjusted(indicator, 0, 0, 0));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(*button, button->text(), inner);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(*edit, edit->text(), inner);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            add(*combo, combo->currentText(), inner);
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(*tabs, tabs->tabText(i),
                    tabs->tabRect(i).adjusted(kFrameInset, kFrameInset, -kFrameInset,
                                              -kFrameInset) &
                        tabs->rect());
            }
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            add(*box, box->title(), QRect(0, 0, box->width(), box->contentsRect().top()));
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model.index(row, 0, view->rootIndex());
                const QRect cell = view->visualRect(index) & view->viewport()->rect();
                add(*view->viewport(), index.data().toString(), cell);
            }
        }
    }
    return areas;
}

// The most frequent colour of `rect` in `image`, and the ratio of the pixel of
// `inside` that stands out most from it.
inline TextContrast standingOut(const std::string& what, const QImage& image, const QRect& rect,
                                const QRect& inside) {
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    TextContrast found{what, 1.0, background, background};
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (const double ratio = contrastRatio(image.pixel(x, y), background);
                ratio > found.ratio) {
                found.ratio = ratio;
                found.ink = image.pixel(x, y);
            }
        }
    }
    return found;
}

// The ratio of each text area of `window` as `picture` (its grab) shows it.
inline std::vector<TextContrast> measureText(QWidget& window, const QImage& picture) {
    std::vector<TextContrast> found;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (const TextArea& area : textAreas(window)) {
        const QRect rect = area.rect & image.rect();
        if (!rect.isEmpty()) {
            found.push_back(standingOut(area.what, image, rect, rect));
        }
    }
    return found;
}

// How far the box of each visible check box and radio button of `window`
// stands out from the background of its label.
inline std::vector<TextContrast> measureBoxes(QWidget& window, const QImage& picture) {
    std::vector<TextContrast> found;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        if (!button->isVisible() || (!radio && !qobject_cast<QCheckBox*>(button))) {
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QPoint origin = button->mapTo(&window, QPoint(0, 0));
        const QRect box = button->style()
                              ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                                     : QStyle::SE_CheckBoxIndicator,
                                               &option, button)
                              .translated(origin) &
                          image.rect();
        const QRect around = button->rect().translated(origin) & image.rect();
        if (!box.isEmpty()) {
            found.push_back(standingOut(describe(*button, button->text()), image, around, box));
        }
    }
    return found;
}

}  // namespace vnl::inspector::test
