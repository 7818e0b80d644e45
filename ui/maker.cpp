#include "maker.h"

#include "makersettings.h"

namespace kestrix {

// Both settings come from the build (CMake cache variables), written in UTF-8.
QString makerNotice() {
    return QString::fromUtf8(KESTRIX_MAKER_NOTICE);
}

QUrl makerUrl() {
    return QUrl(QString::fromUtf8(KESTRIX_MAKER_URL));
}

QUrl manualUrl() {
    return QUrl(QString::fromUtf8(KESTRIX_MAKER_URL) + QStringLiteral("/kestrixh.html"));
}

} // namespace kestrix
