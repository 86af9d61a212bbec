// Legends printed on keys: every legend the unit windows print on a key reads
// on it, lit and unlit, on either finish. Behind each pixel of the legend the
// key's picture stands out 4.5:1 or more (the WCAG ratio) from the ink the
// key picks, so neither the lamp's edge nor an unlit lens swallows a digit.

#include <QAbstractButton>
#include <cmath>
#include <functional>

#include "app/surface/builder/LayoutLibrary.h"
#include "app/surface/kit/ImageName.h"
#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/LegendInk.h"
#include "app/surface/kit/MatrixCell.h"
#include "app/surface/layout/ViewClass.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

constexpr double kReadable = 4.5;

void forEachView(const std::vector<ViewSpec>& views,
                 const std::function<void(const ViewSpec&)>& visit) {
    for (const ViewSpec& view : views) {
        visit(view);
        forEachView(view.views, visit);
    }
}

// The worst contrast between `ink` and the key behind any pixel its legend
// changes.
double worstLegendContrast(QAbstractButton& key, const QColor& ink) {
    const QImage printed = key.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString legend = key.text();
    key.setText(QString());
    const QImage bare = key.grab().toImage().convertToFormat(QImage::Format_RGB32);
    key.setText(legend);
    double worst = std::numeric_limits<double>::max();
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (printed.pixel(x, y) != bare.pixel(x, y)) {
                worst = std::min(worst, LegendInk::contrast(ink, QColor(bare.pixel(x, y))));
            }
        }
    }
    return worst;
}

class KeyLegendTest : public ::testing::Test {
  protected:
    test::SurfaceFixture fixture;

    // The key as the view's widget draws it, lit or not, in a finish.
    double worstFor(const ViewSpec& view, const std::string& legend, HardwareFinish finish,
                    bool lit) {
        const ImageCatalog& images = fixture.resources.images();
        const std::string off = ImageName::widgetName(ImageName::parse(view.image).base, finish);
        const std::string on =
            ImageName::widgetName(ImageName::parse(view.alternateImage).base, finish);
        const QSize size = images.image(lit ? on : off).deviceIndependentSize().toSize();
        if (findViewClass(view.className)->widget == KitWidget::ImageStateButton) {
            ImageStateButton key(images);
            key.setImage(off);
            key.setAlternateImage(on);
            key.setText(QString::fromStdString(legend));
            key.setState(lit);
            key.resize(size);
            return worstLegendContrast(key, key.titleColor());
        }
        MatrixCell key(0);
        key.setImage(off, images.image(off));
        key.setAlternateImage(on, images.image(on));
        key.setTitle(QString::fromStdString(legend));
        key.setState(lit);
        key.resize(size);
        return worstLegendContrast(key, key.titleColor());
    }
};

TEST_F(KeyLegendTest, EveryLegendReadsOnItsKeyLitAndUnlitOnBothFinishes) {
    int checked = 0;
    for (const WindowLayout& layout : LayoutLibrary().readAll()) {
        forEachView(layout.views, [&](const ViewSpec& view) {
            const ViewClass* viewClass = findViewClass(view.className);
            if (!viewClass || view.image.empty() || view.alternateImage.empty() ||
                viewClass->whiteTitles || viewClass->onGlass) {
                return;
            }
            for (const std::string& legend : view.titles) {
                for (const HardwareFinish finish : {HardwareFinish::Silver, HardwareFinish::Dark}) {
                    for (const bool lit : {false, true}) {
                        EXPECT_GE(worstFor(view, legend, finish, lit), kReadable)
                            << describeView(layout, view) << ": \"" << legend << "\" "
                            << (lit ? "lit" : "unlit") << " on the "
                            << (finish == HardwareFinish::Dark ? "dark" : "silver") << " finish";
                        ++checked;
                    }
                }
            }
        });
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace vnl::surface
