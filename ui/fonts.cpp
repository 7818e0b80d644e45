/*
 * Builds the two fonts from family lists in order of preference, sized in pixels so that the
 * screen's DPI does not change them.
 */
#include "fonts.h"

#include "layout/diagram.h"

#include <QStringList>

namespace kestrix {

QFont windowFont(int zoomPercent) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(zoomed(11, zoomPercent));
    font.setWeight(QFont::Normal);
    return font;
}

QFont blackFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(pixelHeight);
    // The fallback families name no weight, so the heavy look has to be requested here.
    font.setWeight(QFont::Black);
    return font;
}

} // namespace kestrix
