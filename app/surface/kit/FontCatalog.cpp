/*
 * Resolves a font name to a sized `QFont`, using the table's family, pitch, style hint, weight and
 * slant when the name is listed there.
 */
#include "app/surface/kit/FontCatalog.h"

#include <array>

namespace vnl::surface {

namespace {

struct FaceMapping {
    std::string_view name;
    const char* family;
    bool fixedPitch;
    bool bold;
    bool italic;
};

constexpr auto kFaces = std::to_array<FaceMapping>({
    {"Monaco", "DejaVu Sans Mono", true, false, false},
    {"Helvetica", "DejaVu Sans", false, false, false},
    {"Helvetica-Bold", "DejaVu Sans", false, true, false},
    {"Helvetica-Oblique", "DejaVu Sans", false, false, true},
    {"Lucida Grande", "DejaVu Sans", false, false, false},
});

}  // namespace

QFont FontCatalog::font(std::string_view name, int pixelSize) {
    QFont font;
    // A name missing from the table keeps this family, asked of the system as given.
    font.setFamily(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    for (const FaceMapping& face : kFaces) {
        if (face.name == name) {
            font.setFamily(QString::fromLatin1(face.family));
            font.setFixedPitch(face.fixedPitch);
            // The style hint lets font substitution fall back to a fixed-pitch or sans face if the
            // mapped family is absent.
            font.setStyleHint(face.fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
            font.setBold(face.bold);
            font.setItalic(face.italic);
            break;
        }
    }
    // Sizes are in pixels; 0 or a negative size gives `kDefaultPixelSize`.
    font.setPixelSize(pixelSize > 0 ? pixelSize : kDefaultPixelSize);
    return font;
}

}  // namespace vnl::surface
