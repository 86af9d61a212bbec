/*
 * Resolves picture names to images: a resource file is tried first, then the first painter whose
 * family covers the parsed base draws it in the parsed finish. `image` wraps `render` with a cache
 * keyed by the name as asked. `finishPair` builds the silver or dark names of an off / on pair and
 * checks them with `contains`.
 */
#include "app/surface/kit/ImageCatalog.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/surface/kit/ImageName.h"

namespace vnl::surface {

namespace {

constexpr std::string_view kPngExtension = ".png";
const char* const kResourceFolder = ":/art/";
// PNG is tried before SVG for the same name.
const char* const kResourceTypes[] = {".png", ".svg"};

QString qString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ImageCatalog::ImageCatalog() = default;
ImageCatalog::~ImageCatalog() = default;

void ImageCatalog::addPainter(std::unique_ptr<ArtPainter> painter) {
    painters_.push_back(std::move(painter));
}

QString ImageCatalog::resourcePath(std::string_view name) const {
    // A trailing ".png" is dropped so "x" and "x.png" find the same file; a finish suffix stays,
    // so a dark resource carries it in its file name.
    if (name.ends_with(kPngExtension)) {
        name.remove_suffix(kPngExtension.size());
    }
    for (const char* type : kResourceTypes) {
        const QString path = QString::fromLatin1(kResourceFolder) + qString(name) + type;
        if (QFile::exists(path)) {
            return path;
        }
    }
    return {};
}

// The first painter that covers the base wins, so the order of `addPainter` calls decides
// overlaps.
const ArtPainter* ImageCatalog::painterFor(std::string_view base) const {
    for (const auto& painter : painters_) {
        if (painter->covers(base)) {
            return painter.get();
        }
    }
    return nullptr;
}

bool ImageCatalog::contains(std::string_view name) const {
    // Painters are asked about the parsed base, so "foo_Slt.png" is served when a painter covers
    // "foo".
    return !name.empty() &&
           (!resourcePath(name).isEmpty() || painterFor(ImageName::parse(name).base) != nullptr);
}

QImage ImageCatalog::render(std::string_view name, qreal devicePixelRatio) const {
    if (name.empty()) {
        return {};
    }
    if (const QString path = resourcePath(name); !path.isEmpty()) {
        // Resource files come back as loaded; the pixel ratio only affects painted pictures.
        return QImage(path);
    }
    const ImageName parsed = ImageName::parse(name);
    const ArtPainter* painter = painterFor(parsed.base);
    if (!painter) {
        return {};
    }
    const QSize size = painter->size(parsed.base);
    // The canvas is sized in device pixels: a 40×20 picture at ratio 2 is 80×40, and the ratio set
    // on it keeps it 40×20 logical.
    QImage canvas(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(devicePixelRatio);
    // A new `QImage` is uninitialised, so it is cleared to transparent before painting.
    canvas.fill(Qt::transparent);
    QPainter painting(&canvas);
    painting.setRenderHint(QPainter::Antialiasing);
    painter->paint(painting, parsed.base, parsed.finish);
    return canvas;
}

std::optional<std::pair<std::string, std::string>> ImageCatalog::finishPair(
    const std::string& off, const std::string& on, HardwareFinish finish) const {
    if (off.empty() || on.empty()) {
        return std::nullopt;
    }
    const std::string extension(kPngExtension);
    // For an off picture "btn", an on picture "btn_on" and the dark finish, this gives
    // "btn_Slt.png" and "btn_on_Slt.png".
    std::string offName = ImageName::widgetName(off, finish) + extension;
    std::string onName = ImageName::widgetName(on, finish) + extension;
    if (!contains(offName) || !contains(onName)) {
        return std::nullopt;
    }
    return std::pair(std::move(offName), std::move(onName));
}

QPixmap ImageCatalog::image(std::string_view name) const {
    // The key is the name exactly as asked, so "x" and "x.png" are cached apart; `std::less<>`
    // lets a `string_view` be looked up without building a string.
    if (const auto cached = cache_.find(name); cached != cache_.end()) {
        return cached->second;
    }
    // The ratio in use at first request is kept in the cached pixmap; without an application it is
    // 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(render(name, ratio));
    // Only pictures that exist are kept: every painter serves a fixed set of
    // names, so the cache stays bounded whatever names stored data asks for.
    if (!pixmap.isNull()) {
        cache_.emplace(std::string(name), pixmap);
    }
    return pixmap;
}

std::vector<std::string> ImageCatalog::paintedNames(bool genericOnly) const {
    std::vector<std::string> names;
    for (const auto& painter : painters_) {
        // With `genericOnly` set, painters that are not generic are skipped.
        if (genericOnly && !painter->generic()) {
            continue;
        }
        for (std::string& name : painter->names()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

}  // namespace vnl::surface
