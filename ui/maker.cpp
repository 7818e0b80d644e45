#include "maker.h"

#include "makersettings.h"

#include <QDir>
#include <QFileInfo>

namespace kestrix {

// Both settings come from the build (CMake cache variables), written in UTF-8.
Maker buildMaker() {
    return {QString::fromUtf8(KESTRIX_MAKER_NOTICE), QUrl(QString::fromUtf8(KESTRIX_MAKER_URL))};
}

QString makerNoticeText(const Maker& maker) {
    if (maker.site.isEmpty()) {
        return maker.notice;
    }
    // The address as people write it, without "https://": the label is narrow.
    QString address = maker.site.toDisplayString(QUrl::RemoveScheme | QUrl::StripTrailingSlash);
    if (address.startsWith(QLatin1String("//"))) {
        address.remove(0, 2);
    }
    return maker.notice + QLatin1Char('\n') + address;
}

QUrl manualUrl(const Maker& maker, const QString& programFolder) {
    const QString page = QStringLiteral("kestrixh.html");
    if (!maker.site.isEmpty()) {
        return QUrl(maker.site.toString() + QLatin1Char('/') + page);
    }
    const QString installed =
        QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(KESTRIX_MANUAL_FROM_PROGRAM)));
    const QString source = QString::fromUtf8(KESTRIX_SOURCE_MANUAL);
    // Without either, the browser says which file it misses.
    const bool fromSource = !QFileInfo::exists(installed) && QFileInfo::exists(source);
    return QUrl::fromLocalFile(fromSource ? source : installed);
}

} // namespace kestrix
