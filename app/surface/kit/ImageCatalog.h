#pragma once
// Every picture the surface names. A name is looked up as a resource file
// first (":/art/<name>.png" or ".svg", so any picture can be replaced without
// code), then drawn by the first painter family that covers its base, in the
// finish the name asks for. Pictures are made on first use and kept. A name
// nothing serves gives a null pixmap: the state shows no picture.

#include <QPixmap>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/surface/kit/ArtPainter.h"
#include "app/surface/kit/HardwareFinish.h"

namespace vnl::surface {

class ImageCatalog {
  public:
    ImageCatalog();
    ~ImageCatalog();
    ImageCatalog(const ImageCatalog&) = delete;
    ImageCatalog& operator=(const ImageCatalog&) = delete;

    void addPainter(std::unique_ptr<ArtPainter> painter);

    // Whether `name` resolves, without drawing it.
    bool contains(std::string_view name) const;
    QPixmap image(std::string_view name) const;
    QImage render(std::string_view name, qreal devicePixelRatio) const;

    // Finish switching of an off / on pair recorded when a view was loaded:
    // "<name>.png" on silver, "<name>_Slt.png" on the dark finish. None unless
    // both pictures of that finish exist.
    std::optional<std::pair<std::string, std::string>> finishPair(const std::string& off,
                                                                  const std::string& on,
                                                                  HardwareFinish finish) const;

    // Bases of every painted picture, family by family.
    std::vector<std::string> paintedNames(bool genericOnly) const;

  private:
    QString resourcePath(std::string_view name) const;
    const ArtPainter* painterFor(std::string_view base) const;

    std::vector<std::unique_ptr<ArtPainter>> painters_;
    mutable std::map<std::string, QPixmap, std::less<>> cache_;
};

}  // namespace vnl::surface
