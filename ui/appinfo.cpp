/*
 * Hands out fixed texts; KESTRIX_VERSION and KESTRIX_APP_ID must expand to string literals, as
 * QStringLiteral needs them at compile time.
 */
#include "ui/appinfo.h"

#include "appsettings.h"

namespace kestrix {

QString applicationVersion() {
    return QStringLiteral(KESTRIX_VERSION);
}

QString applicationId() {
    return QStringLiteral(KESTRIX_APP_ID);
}

QString licenceNote() {
    return QStringLiteral("Kestrix : CPU is free software under the MIT licence.");
}

} // namespace kestrix
