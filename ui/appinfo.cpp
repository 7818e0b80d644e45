#include "ui/appinfo.h"

#include "appsettings.h"

namespace kestrix {

QString applicationVersion() {
    return QStringLiteral(KESTRIX_VERSION);
}

QString applicationId() {
    return QStringLiteral(KESTRIX_APP_ID);
}

} // namespace kestrix
